// The libcurl HTTP client. Every request gets its own easy handle, so requests
// on different threads share nothing but the cancel generation.
#include "app/CurlHttpClient.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "app/Errors.h"
#include "app/Version.h"

namespace corvane {

namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TEasyFree {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct TMimeFree {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
struct TSlistFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// One exchange: the handle, what it sends and what came back.
struct TTransfer {
  std::unique_ptr<CURL, TEasyFree> easy;
  std::unique_ptr<curl_mime, TMimeFree> mime;
  std::unique_ptr<curl_slist, TSlistFree> headers;
  std::string body;
  size_t maxBody = 0;
  bool tooLarge = false;
  const std::atomic<unsigned>* generation = nullptr;
  unsigned startGeneration = 0;
  bool cancelled = false;
  char error[CURL_ERROR_SIZE] = {};
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<TTransfer*>(user);
  const size_t n = size * count;
  if (n > t->maxBody - t->body.size()) {
    t->tooLarge = true;
    return 0;  // a count other than n ends the transfer
  }
  t->body.append(data, n);
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<TTransfer*>(user);
  if (t->generation->load() != t->startGeneration) {
    t->cancelled = true;
    return 1;
  }
  return 0;
}

// The address as shown in messages: without its query, which only repeats
// what the program put there.
std::string ShownUrl(const std::string& url) { return url.substr(0, url.find('?')); }

}  // namespace

TCurlHttpClient::TCurlHttpClient(THttpClientOptions options) : options_(std::move(options)) {
  if (options_.UserAgent.empty()) options_.UserAgent = DefaultUserAgent();
  GlobalInit();
}

std::string TCurlHttpClient::DefaultUserAgent() { return std::string("Corvane/") + kVersion; }

void TCurlHttpClient::CancelAll() { generation_.fetch_add(1); }

namespace {

TTransfer NewTransfer(const THttpClientOptions& options, const std::atomic<unsigned>& generation,
                      const std::string& url) {
  TTransfer t;
  t.easy.reset(curl_easy_init());
  if (!t.easy) throw EHttpError("Cannot start an HTTP request");
  t.maxBody = options.MaxBodyBytes;
  t.generation = &generation;
  t.startGeneration = generation.load();
  return t;
}

THttpResponse Perform(TTransfer& t, const THttpClientOptions& options, const std::string& url) {
  CURL* c = t.easy.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Nothing but HTTP and HTTPS, also after a redirect: a configured address
  // or a server's Location header never reaches files or other protocols.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, options.ConnectTimeoutMs);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, options.TimeoutMs);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.CaFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.CaFile.c_str());
  curl_easy_setopt(c, CURLOPT_USERAGENT, options.UserAgent.c_str());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, t.error);
  if (t.headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, t.headers.get());

  const CURLcode rc = curl_easy_perform(c);
  if (t.cancelled) throw EHttpError("The request to " + ShownUrl(url) + " was cancelled");
  if (t.tooLarge) {
    throw EHttpError("The answer from " + ShownUrl(url) + " is larger than " +
                     std::to_string(options.MaxBodyBytes) + " bytes");
  }
  if (rc != CURLE_OK) {
    std::string detail = t.error[0] != '\0' ? t.error : curl_easy_strerror(rc);
    long osError = 0;
    if (rc == CURLE_COULDNT_CONNECT && curl_easy_getinfo(c, CURLINFO_OS_ERRNO, &osError) == CURLE_OK &&
        osError != 0) {
      detail += std::string(" (") + std::strerror(static_cast<int>(osError)) + ")";
    }
    throw EHttpError("The request to " + ShownUrl(url) + " failed: " + detail);
  }
  THttpResponse response;
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  response.status = static_cast<int>(status);
  char* type = nullptr;
  if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type != nullptr) {
    response.contentType = type;
  }
  response.body = std::move(t.body);
  return response;
}

}  // namespace

THttpResponse TCurlHttpClient::Get(const std::string& url) {
  TTransfer t = NewTransfer(options_, generation_, url);
  curl_easy_setopt(t.easy.get(), CURLOPT_HTTPGET, 1L);
  return Perform(t, options_, url);
}

THttpResponse TCurlHttpClient::PostForm(const std::string& url,
                                        const std::vector<THttpFormPart>& parts) {
  TTransfer t = NewTransfer(options_, generation_, url);
  t.mime.reset(curl_mime_init(t.easy.get()));
  for (const THttpFormPart& p : parts) {
    curl_mimepart* part = curl_mime_addpart(t.mime.get());
    curl_mime_name(part, p.name.c_str());
    curl_mime_data(part, p.value.data(), p.value.size());
    if (!p.fileName.empty()) {
      curl_mime_filename(part, p.fileName.c_str());
      curl_mime_type(part, p.contentType.empty() ? "application/octet-stream" : p.contentType.c_str());
    } else {
      curl_mime_type(part, p.contentType.empty() ? "text/plain; charset=UTF-8" : p.contentType.c_str());
      curl_mime_encoder(part, "8bit");
    }
  }
  curl_easy_setopt(t.easy.get(), CURLOPT_MIMEPOST, t.mime.get());
  // The whole body goes at once; no waiting for a "100 Continue".
  t.headers.reset(curl_slist_append(nullptr, "Expect:"));
  return Perform(t, options_, url);
}

}  // namespace corvane
