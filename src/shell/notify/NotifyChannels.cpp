/*
 * Sends notifications over libcurl: webhook bodies as an HTTP POST and mail as a whole SMTP
 * upload. Each send makes a fresh easy handle and applies CommonOptions (timeouts, error buffer,
 * and a progress callback reading the cancelled_ flag). It then performs the transfer on the
 * calling thread. Errors come back as text passed through MaskSecrets, and an empty string means
 * success. MailMessage and MailRecipients build the message and the envelope list from the
 * settings.
 */
#include "shell/notify/NotifyChannels.h"

#include <curl/curl.h>
#include <sodium.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "shell/notify/SecretMask.h"

namespace wz3 {

namespace {

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using CurlList = std::unique_ptr<curl_slist, SlistDeleter>;

// Claims every byte of the server's reply, so libcurl neither writes it to standard output nor
// fails the transfer for a short write.
size_t DiscardBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

// The mail's bytes, handed to libcurl piece by piece.
struct Upload {
    // Held by reference, so the message must outlive the transfer. `sent` is how far libcurl has
    // read.
    const std::string& bytes;
    size_t sent = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    // Never more than libcurl's buffer holds, and 0 once everything is sent, which ends the
    // upload. For example, a 10000-byte message with a 4096-byte buffer goes out as 4096, 4096,
    // 1808, then 0.
    const size_t n = std::min(size * count, upload->bytes.size() - upload->sent);
    std::copy_n(upload->bytes.data() + upload->sent, n, buffer);
    upload->sent += n;
    return n;
}

std::string HeaderValue(std::string value) {
    std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
    return value;
}

std::string Trimmed(std::string text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// "=?UTF-8?B?...?=": a subject in Chinese as every mail reader takes it.
std::string EncodedWord(const std::string& text) {
    // The encoded length includes sodium's terminating NUL, and the resize below cuts the string
    // at it.
    std::string encoded(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL),
                        '\0');
    sodium_bin2base64(encoded.data(), encoded.size(),
                      reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    encoded.resize(encoded.find('\0'));
    return "=?UTF-8?B?" + encoded + "?=";
}

std::string RfcDate(int64_t wallMs) {
    const std::time_t t = std::time_t(wallMs / 1000);
    std::tm utc{};
    // The date is taken in UTC, hence the fixed +0000. The English day and month names come from
    // the tables rather than the locale.
    gmtime_r(&t, &utc);
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[utc.tm_wday],
                  utc.tm_mday, kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    return text;
}

// What went wrong with a transfer, without the secrets it was given.
std::string TransferProblem(CURLcode code, const char* detail,
                            const std::vector<std::string>& secrets) {
    std::string problem = curl_easy_strerror(code);
    // libcurl's error buffer adds detail only when it is nonempty. The whole text is masked
    // because the detail may quote the URL or the user.
    if (detail && *detail) problem += std::string(": ") + detail;
    return MaskSecrets(problem, secrets);
}

int AbortWhenCancelled(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // Any nonzero return makes libcurl abort the transfer.
    return static_cast<std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
}

void CommonOptions(CURL* curl, int64_t timeoutMs, char* errorBuffer, std::atomic<bool>& cancelled) {
    // NOSIGNAL stops libcurl from using signals for its timeouts, as a transfer off the main
    // thread needs. NOPROGRESS 0 is required for the progress callback to run at all.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, AbortWhenCancelled);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancelled);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // Cleared so that a failure which leaves the buffer unwritten reads as empty in
    // TransferProblem.
    errorBuffer[0] = '\0';
}

}  // namespace

std::vector<std::string> MailRecipients(const std::string& to) {
    std::vector<std::string> recipients;
    size_t start = 0;
    // `<=` lets the piece after the last separator be read. For example, "a@x; b@y," yields "a@x",
    // "b@y" and an empty piece that is left out. An empty `to` yields nothing.
    while (start <= to.size()) {
        size_t end = to.find_first_of(",;", start);
        if (end == std::string::npos) end = to.size();
        // CR and LF are removed before trimming, so a recipient cannot carry a line break into the
        // envelope.
        std::string one = Trimmed(HeaderValue(to.substr(start, end - start)));
        if (!one.empty()) recipients.push_back(std::move(one));
        start = end + 1;
    }
    return recipients;
}

std::string MailMessage(const MailChannelSettings& mail, const std::string& subject,
                        const std::string& text, int64_t wallMs) {
    std::string to;
    for (const std::string& one : MailRecipients(mail.to)) to += (to.empty() ? "" : ", ") + one;
    std::string message;
    message += "Date: " + RfcDate(wallMs) + "\r\n";
    message += "From: " + HeaderValue(mail.from) + "\r\n";
    message += "To: " + to + "\r\n";
    message += "Subject: " + EncodedWord(HeaderValue(subject)) + "\r\n";
    message += "MIME-Version: 1.0\r\n";
    message += "Content-Type: text/plain; charset=UTF-8\r\n";
    message += "Content-Transfer-Encoding: 8bit\r\n\r\n";
    size_t start = 0;
    // Each text line ends in CR LF whether it came with LF or CR LF. A final newline adds no empty
    // line, and empty text leaves just the headers and the blank line.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A line of a lone "." is doubled on the way by libcurl, not here.
        message += line + "\r\n";
        start = end + 1;
    }
    return message;
}

std::string CurlNotifySender::PostWebhook(const WebhookChannelSettings& webhook,
                                          const std::string& body) {
    // Checked before starting; a transfer already under way is cut by the progress callback
    // instead.
    if (cancelled_) return "the program is ending";
    const CurlHandle curl(curl_easy_init());
    if (!curl) return "libcurl cannot start a transfer";
    char errorBuffer[CURL_ERROR_SIZE];
    CommonOptions(curl.get(), timeoutMs_, errorBuffer, cancelled_);
    CurlList headers(curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8"));
    curl_easy_setopt(curl.get(), CURLOPT_URL, webhook.url.c_str());
    // A webhook is the web: a URL of another scheme (file://, a mail
    // server) is refused rather than followed.
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, DiscardBody);
    const CURLcode code = curl_easy_perform(curl.get());
    // The URL is masked because a webhook's token may sit in it.
    if (code != CURLE_OK) return TransferProblem(code, errorBuffer, {webhook.url});
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    // A transfer that finished with a non-2xx status is still a failure; for example, 404 gives
    // "the server answered HTTP 404".
    if (status < 200 || status >= 300) return "the server answered HTTP " + std::to_string(status);
    return {};
}

std::string CurlNotifySender::SendMail(const MailChannelSettings& mail, const std::string& subject,
                                       const std::string& text) {
    const std::vector<std::string> recipients = MailRecipients(mail.to);
    // Checked first, so an empty list is reported even while the program is ending.
    if (recipients.empty()) return "no recipient is set";
    if (cancelled_) return "the program is ending";
    const CurlHandle curl(curl_easy_init());
    if (!curl) return "libcurl cannot start a transfer";
    char errorBuffer[CURL_ERROR_SIZE];
    CommonOptions(curl.get(), timeoutMs_, errorBuffer, cancelled_);
    CurlList rcpt;
    for (const std::string& one : recipients)
        rcpt.reset(curl_slist_append(rcpt.release(), one.c_str()));
    const std::string from = HeaderValue(mail.from);
    const std::string message =
        MailMessage(mail, subject, text, int64_t(std::time(nullptr)) * 1000);
    Upload upload{message};
    curl_easy_setopt(curl.get(), CURLOPT_URL, mail.url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // A password never crosses in the clear when the server can do better.
    curl_easy_setopt(curl.get(), CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    if (!mail.user.empty()) curl_easy_setopt(curl.get(), CURLOPT_USERNAME, mail.user.c_str());
    if (!mail.password.empty())
        curl_easy_setopt(curl.get(), CURLOPT_PASSWORD, mail.password.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(curl.get(), CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    const CURLcode code = curl_easy_perform(curl.get());
    if (code != CURLE_OK)
        return TransferProblem(code, errorBuffer, {mail.url, mail.user, mail.password});
    return {};
}

}  // namespace wz3
