#pragma once

#include <httplib.h>

namespace wz3::sim {

// Pages below "/test/" that show how a client copes with what web servers do:
//
//   test/status/<n>            status n, body "status <n>"
//   test/cookie?name=a&value=1 sets the cookie; "&again=2" sets it a second
//                              time in the same answer with that value
//   test/echo                  GET or POST: the request's headers as JSON (names
//                              as sent), "@method", "@version" and "@body"
//   test/redirect?to=<addr>    302 to the address (relative ones too)
//   test/loop                  302 to itself
//   test/gbk                   a GBK page that names no charset
//   test/utf8-body             a UTF-8 page that says so only in its body
//   test/bytes?n=<count>       that many bytes, with their length announced
void AddTestPages(httplib::Server& server);

}  // namespace wz3::sim
