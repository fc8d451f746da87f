/*
 * Asks one address after another for pages of frames, blocking the caller, and hands each parsed
 * page over before asking for the next. FetchTelemetry strips the token from error messages around
 * FetchPages, whose loop sends each address through PageClient::Get and decides by status: follow
 * a redirect, wait and ask again, stop, throw, or take the page. A taken page becomes a
 * FetchedPage in ReadPage, and NextPage draws the following address from its Link header. An
 * address the loop moves on to must pass SameOrigin first, since every request carries the token.
 */
#include "network/fetch/qt/telemetry_fetcher.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <thread>

#include "format/utc_time.h"
#include "model/error.h"
#include "network/fetch/link_header.h"
#include "network/fetch/qt/telemetry_json.h"
#include "network/fetch/retry_after.h"

namespace qelta::network {
namespace {

constexpr int HttpOk = 200, HttpNotFound = 404, HttpTooManyRequests = 429;
constexpr int HttpUnauthorized = 401, HttpForbidden = 403;
constexpr int MostRedirects = 5;

std::string Text(const QString& text) { return text.toStdString(); }
std::string Quoted(const QUrl& url) { return "'" + Text(url.toString()) + "'"; }
// Rounds up, so a wait is not shown shorter than it is: 1 ms reads 1 s and 1500 ms reads 2 s.
std::string Seconds(std::int64_t ms) { return std::to_string((ms + 999) / 1000) + " s"; }

QUrl ServerUrl(const std::string& server) {
  const QUrl url(QString::fromStdString(server), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty() || !url.userInfo().isEmpty()) {
    throw QeltaError("invalid server address '" + server + "' (http:// or https:// and a host)");
  }
  return url;
}

// Compares scheme, host and port with the default port filled in, so an http address with port 80
// and one without a port match, while http and https on one host do not.
bool SameOrigin(const QUrl& a, const QUrl& b) {
  const auto port = [](const QUrl& url) { return url.port(url.scheme().toLower() == "https" ? 443 : 80); };
  return a.scheme().toLower() == b.scheme().toLower() && a.host().toLower() == b.host().toLower() && port(a) == port(b);
}

struct Answer {
  int status = 0;
  QByteArray body, link, retryAfter, location;
  QString reason;
};

class PageClient {
 public:
  explicit PageClient(const FetchSettings& settings) : m_settings(settings) {
    if (!settings.caFile.empty()) AddAuthority(settings.caFile);
  }

  // Blocks in a local event loop until the reply finishes. A status such as 404 or 429 comes back
  // as an answer for FetchPages to judge; a missing or broken answer throws.
  Answer Get(const QUrl& url) {
    if (url.scheme().toLower() == "https" && !QSslSocket::supportsSsl()) {
      throw QeltaError(Quoted(url) + ": TLS is not available (Qt's TLS backend is missing)");
    }
    QNetworkReply* reply = m_manager.get(Request(url));
    Answer answer;
    bool tooLarge = false;
    QStringList sslErrors;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, [&] {
      answer.body += reply->readAll();
      if (static_cast<std::uint64_t>(answer.body.size()) > m_settings.maxAnswerBytes && !tooLarge) {
        // Set before the abort, which finishes the reply as cancelled: Failure would report that
        // as a timeout, so the size is checked first below.
        tooLarge = true;
        reply->abort();
      }
    });
    QObject::connect(reply, &QNetworkReply::sslErrors, [&](const QList<QSslError>& errors) {
      for (const QSslError& error : errors) sslErrors << error.errorString().toLower();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // The reply is deleted only when an event loop runs again, so it can still be read below, and
    // the throws need no cleanup of their own.
    reply->deleteLater();
    if (tooLarge) {
      throw QeltaError(Quoted(url) + ": the answer is larger than " + std::to_string(m_settings.maxAnswerBytes) +
                       " bytes; refused");
    }
    // An HTTP error such as 404 has an error code of ContentAccessDenied or above and passes. A
    // connection closed halfway through a 200 has a status too, but a lower error code; without
    // that test its cut body would be taken for a page.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Below ContentAccessDenied the connection itself failed, whatever came before.
    if (!status.isValid() ||
        (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied)) {
      throw QeltaError(Quoted(url) + ": " + Failure(*reply, sslErrors));
    }
    if (!tooLarge) answer.body += reply->readAll();
    answer.status = status.toInt();
    answer.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    answer.link = reply->rawHeader("Link");
    answer.retryAfter = reply->rawHeader("Retry-After");
    answer.location = reply->rawHeader("Location");
    return answer;
  }

 private:
  QNetworkRequest Request(const QUrl& url) const {
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Token " + QByteArray::fromStdString(m_settings.token));
    request.setRawHeader("Accept", "application/json");
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromStdString(m_settings.userAgent));
    // The Location has to come back to FetchPages, which compares the origins before the token is
    // sent again.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(m_settings.answerTimeoutMs);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_authorities.isEmpty()) tls.addCaCertificates(m_authorities);
    request.setSslConfiguration(tls);
    return request;
  }

  std::string Failure(const QNetworkReply& reply, const QStringList& sslErrors) const {
    switch (reply.error()) {
      case QNetworkReply::SslHandshakeFailedError:
        return "the server's certificate does not verify (" +
               Text(sslErrors.isEmpty() ? reply.errorString() : sslErrors.join("; ")) + ")";
      case QNetworkReply::OperationCanceledError:
      case QNetworkReply::TimeoutError:
        return "no answer within " + Seconds(m_settings.answerTimeoutMs);
      default:
        return "cannot fetch (" + Text(reply.errorString()) + ")";
    }
  }

  void AddAuthority(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) throw QeltaError("'" + path + "': cannot open");
    m_authorities = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (m_authorities.isEmpty()) throw QeltaError("'" + path + "': no PEM certificate in it");
  }

  // A reference, so the settings must outlive the client.
  const FetchSettings& m_settings;
  QNetworkAccessManager m_manager;
  QList<QSslCertificate> m_authorities;
};

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Waits as a 429 asks, or gives up when that is too long.
void WaitAsAsked(const FetchSettings& settings, const QUrl& url, const Answer& answer,
                 const std::function<void(const std::string&)>& note) {
  // Nothing means no usable header and takes the default wait; 0, from a date already past, is
  // kept and asks again at once. With the default settings a Retry-After of 120 gives 120000 ms
  // and waits, while 900 gives 900000 ms, above 600000, and throws.
  const auto asked = RetryAfterMs(answer.retryAfter.toStdString(), NowMs());
  const std::int64_t waitMs = asked.value_or(settings.defaultWaitMs);
  if (waitMs > settings.longestWaitMs) {
    throw QeltaError(Quoted(url) + ": the server asks to wait " + Seconds(waitMs) + ", more than " +
                     Seconds(settings.longestWaitMs) + "; fetch again later");
  }
  note("the server is busy (HTTP 429): waiting " + Seconds(waitMs) + (asked ? "" : " (no usable Retry-After)"));
  std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
}

// text with every copy of the token blotted out: a server may well write
// it into the addresses it hands back, which go into messages and the
// archive.
std::string WithoutToken(std::string text, const std::string& token) {
  constexpr std::string_view Blot = "[token]";
  // An empty token would be found at every position and the loop would never end.
  if (token.empty()) return text;
  // The search goes on behind the blot, so a token that is itself part of the blot is not found
  // again and again.
  for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + Blot.size())) {
    text.replace(at, token.size(), Blot);
  }
  return text;
}

FetchedPage ReadPage(const FetchSettings& settings, const QUrl& url, const Answer& answer) {
  FetchedPage page{
      WithoutToken(Text(url.toString()), settings.token),
      static_cast<std::uint64_t>(answer.body.size()),
      AnswerDigest(std::string_view(answer.body.constData(), static_cast<std::size_t>(answer.body.size()))),
      {}};
  try {
    page.frames = ParseTelemetryPage(answer.body, settings.maxFrames);
  } catch (const QeltaError& error) {
    throw QeltaError(Quoted(url) + ": " + error.what());
  }
  return page;
}

// The address of the page after this answer, if any.
std::optional<QUrl> NextPage(const QUrl& url, const Answer& answer) {
  std::optional<std::string> link;
  try {
    link = NextPageLink(answer.link.toStdString());
  } catch (const QeltaError& error) {
    throw QeltaError(Quoted(url) + ": " + error.what());
  }
  if (!link) return std::nullopt;
  // A relative link is completed from the page's own address: ?page=2 keeps scheme, host and path
  // and replaces the query.
  const QUrl next = url.resolved(QUrl(QString::fromStdString(*link)));
  if (!next.isValid() || !SameOrigin(url, next)) {
    throw QeltaError(Quoted(url) + ": the next page '" + *link + "' is on another server; refused");
  }
  return next;
}

}  // namespace

std::string FirstPageUrl(const FetchSettings& settings) {
  QUrl url = ServerUrl(settings.server);
  // Trailing slashes go first, so a base path of /db/ gives /db/api/telemetry/ without a double
  // slash.
  QString path = url.path();
  while (path.endsWith('/')) path.chop(1);
  url.setPath(path + "/api/telemetry/");
  QUrlQuery query;
  query.addQueryItem("satellite", QString::fromStdString(settings.norad));
  if (settings.startMs) query.addQueryItem("start", QString::fromStdString(UtcTime(*settings.startMs)));
  url.setQuery(query);
  return Text(url.toString());
}

namespace {

void FetchPages(const FetchSettings& settings, const std::function<void(const FetchedPage&)>& take,
                const std::function<void(const std::string&)>& note) {
  PageClient client(settings);
  QUrl url(QString::fromStdString(FirstPageUrl(settings)));
  QSet<QUrl> read;  // a next page read before would start a loop
  // Both count in a row. Any answer but a redirect clears redirects, but a redirect leaves waits
  // alone, so a server alternating between the two still runs into mostWaits.
  int waits = 0, redirects = 0;
  for (;;) {
    const Answer answer = client.Get(url);
    // A 3xx without a Location cannot be followed and falls through to the throw for an unexpected
    // status.
    if (answer.status >= 300 && answer.status < 400 && !answer.location.isEmpty()) {
      const QUrl target = url.resolved(QUrl(QString::fromUtf8(answer.location)));
      if (!SameOrigin(url, target)) {
        throw QeltaError(Quoted(url) + ": redirected to another server ('" + answer.location.toStdString() +
                         "'); refused");
      }
      if (++redirects > MostRedirects) throw QeltaError(Quoted(url) + ": more than 5 redirects");
      url = target;
      continue;
    }
    redirects = 0;
    if (answer.status == HttpTooManyRequests) {
      // With mostWaits at 10, the eleventh 429 in a row throws.
      if (++waits > settings.mostWaits)
        throw QeltaError(Quoted(url) + ": still busy after " + std::to_string(settings.mostWaits) + " waits");
      WaitAsAsked(settings, url, answer, note);
      continue;
    }
    waits = 0;
    // Also a normal end when the very first page is missing; take is then never called.
    if (answer.status == HttpNotFound) return;
    if (answer.status == HttpUnauthorized || answer.status == HttpForbidden) {
      throw QeltaError(Quoted(url) + ": the token was refused (HTTP " + std::to_string(answer.status) + ")");
    }
    if (answer.status != HttpOk) {
      throw QeltaError(Quoted(url) + ": the server answered HTTP " + std::to_string(answer.status) +
                       (answer.reason.isEmpty() ? "" : " " + Text(answer.reason)));
    }
    // Handed over before the Link header is read, so a page whose next link is refused has still
    // been taken.
    take(ReadPage(settings, url, answer));
    // Added before the check below, so a page that names itself as the next one is caught as well.
    read.insert(url);
    const auto next = NextPage(url, answer);
    if (!next) return;
    if (read.contains(*next)) throw QeltaError(Quoted(url) + ": the next page " + Quoted(*next) + " was read before");
    url = *next;
  }
}

}  // namespace

void FetchTelemetry(const FetchSettings& settings, const std::function<void(const FetchedPage&)>& take,
                    const std::function<void(const std::string&)>& note) {
  // QeltaErrors from every step, and from take, pass here, so the steps inside may quote addresses
  // as they are. Other exception types go through unchanged.
  try {
    FetchPages(settings, take, note);
  } catch (const QeltaError& error) {
    throw QeltaError(WithoutToken(error.what(), settings.token));
  }
}

}  // namespace qelta::network
