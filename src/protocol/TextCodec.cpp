/*
 * Converts text between GBK and UTF-8 via iconv; Convert returns empty text for empty input, a
 * conversion iconv cannot open, or any error except a full output buffer.
 */
#include "protocol/TextCodec.h"

#include <iconv.h>

#include <cerrno>

namespace wz3 {

namespace {

std::string Convert(std::string_view text, const char* to, const char* from) {
    if (text.empty()) return {};
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return {};
    std::string out(text.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    size_t written = 0;
    bool ok = true;
    while (inLeft > 0) {
        char* outPtr = out.data() + written;
        size_t outLeft = out.size() - written;
        size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        written = out.size() - outLeft;
        if (r != size_t(-1)) continue;
        if (errno != E2BIG) {
            ok = false;
            break;
        }
        // Output ran out: the buffer doubles and the loop resumes at in, as outPtr and written are
        // recomputed from the new size.
        out.resize(out.size() * 2);
    }
    iconv_close(cd);
    if (!ok) return {};
    out.resize(written);
    return out;
}

}  // namespace

std::string AnsiToUtf8(std::string_view gbk) {
    return Convert(gbk, "UTF-8", "GBK");
}

std::string Utf8ToAnsi(std::string_view utf8) {
    return Convert(utf8, "GBK", "UTF-8");
}

}  // namespace wz3
