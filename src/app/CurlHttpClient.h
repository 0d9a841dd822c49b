// The program's HTTP client, on libcurl: GET and multipart/form-data POST over
// HTTP or HTTPS. Certificates and host names are always verified, every request
// has a connect and a total time limit, answers larger than a limit are
// refused, and a proxy comes from the usual environment variables (http_proxy,
// https_proxy, all_proxy, no_proxy). Requests block; callers that must not wait
// run them on a thread of their own.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "app/Platform.h"

namespace corvane {

struct THttpClientOptions {
  long ConnectTimeoutMs = 15000;
  // The whole exchange, connecting included.
  long TimeoutMs = 60000;
  // Answers with a longer body fail with EHttpError.
  size_t MaxBodyBytes = 1024 * 1024;
  // A file of trusted CA certificates in place of the system's; "" for the
  // system's.
  std::string CaFile;
  // "Corvane/<version>" when empty.
  std::string UserAgent;
};

class TCurlHttpClient : public IHttpClient {
 public:
  explicit TCurlHttpClient(THttpClientOptions options = {});

  THttpResponse Get(const std::string& url) override;
  THttpResponse PostForm(const std::string& url, const std::vector<THttpFormPart>& parts) override;
  void CancelAll() override;

  const THttpClientOptions& Options() const { return options_; }
  // "Corvane/<version>".
  static std::string DefaultUserAgent();

 private:
  THttpClientOptions options_;
  // A request ends when this moves on from the value it saw at its start.
  std::atomic<unsigned> generation_{0};
};

}  // namespace corvane
