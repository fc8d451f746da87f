/*
 * Turns the body of one answer into FetchedFrame values, or throws with a reason that names the
 * frame at fault. ParseTelemetryPage checks the document as a whole, from empty body to frame
 * count, and then calls ReadFrame on each element in order. One bad frame fails the whole page, so
 * no partly read list is returned.
 */
#include "network/fetch/qt/telemetry_json.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "archive/network_export.h"
#include "model/error.h"

namespace qelta::network {
namespace {

// Counts from 1 for the reader: index 0 is frame 1.
std::string Ordinal(qsizetype index) { return "frame " + std::to_string(index + 1); }

// The kind of a JSON value in words, for a message.
std::string KindOf(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Null:
      return "null";
    case QJsonValue::Bool:
      return "a boolean";
    case QJsonValue::Double:
      return "a number";
    case QJsonValue::String:
      return "a string";
    case QJsonValue::Array:
      return "an array";
    case QJsonValue::Object:
      return "an object";
    // Undefined, which is what a lookup gives for a key the object lacks.
    default:
      return "nothing";
  }
}

std::string Quoted(const QString& text) {
  // A text of 41 characters shows its first 40 and three dots; one of 40 is shown whole.
  constexpr qsizetype Longest = 40;  // enough to recognise it
  const QString shown = text.size() > Longest ? text.left(Longest) + "..." : text;
  return "'" + shown.toStdString() + "'";
}

std::optional<std::int64_t> ReceptionMs(const QString& text) {
  QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!time.isValid()) return std::nullopt;
  // Without an offset Qt reads the text as local time. Changing the spec relabels it and keeps the
  // clock reading, so 12:00 becomes 12:00 UTC; a conversion would shift it by the machine's own
  // zone.
  if (time.timeSpec() == Qt::LocalTime) time.setTimeSpec(Qt::UTC);  // no offset given: UTC
  const std::int64_t ms = time.toMSecsSinceEpoch();
  if (ms < 0) return std::nullopt;  // reception times are never before 1970
  return ms;
}

FetchedFrame ReadFrame(const QJsonValue& value, qsizetype index) {
  if (!value.isObject()) throw QeltaError(Ordinal(index) + " is " + KindOf(value) + ", not an object");
  const QJsonObject object = value.toObject();
  const QJsonValue hex = object.value(QStringLiteral("frame"));
  if (!hex.isString()) throw QeltaError(Ordinal(index) + ": 'frame' is " + KindOf(hex) + ", not a hex string");
  auto frame = archive::KissFrameFromHex(hex.toString().toStdString());
  if (!frame) throw QeltaError(Ordinal(index) + ": 'frame' " + Quoted(hex.toString()) + " is not hexadecimal bytes");
  const QJsonValue time = object.value(QStringLiteral("timestamp"));
  if (!time.isString()) throw QeltaError(Ordinal(index) + ": 'timestamp' is " + KindOf(time) + ", not a time");
  const auto ms = ReceptionMs(time.toString());
  if (!ms) throw QeltaError(Ordinal(index) + ": 'timestamp' " + Quoted(time.toString()) + " is not an ISO 8601 time");
  const QJsonValue observer = object.value(QStringLiteral("observer"));
  // The observer may be missing or null and then becomes an empty string; any other type but a
  // string is refused.
  if (!observer.isString() && !observer.isNull() && !observer.isUndefined()) {
    throw QeltaError(Ordinal(index) + ": 'observer' is " + KindOf(observer) + ", not a station name");
  }
  return FetchedFrame{std::move(*frame), *ms, observer.toString().toStdString()};
}

}  // namespace

std::vector<FetchedFrame> ParseTelemetryPage(const QByteArray& answer, std::size_t maxFrames) {
  if (answer.trimmed().isEmpty()) throw QeltaError("the answer is empty, not JSON");
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
  if (error.error != QJsonParseError::NoError) {
    throw QeltaError("the answer is not JSON (" + error.errorString().toLower().toStdString() + " at byte " +
                     std::to_string(error.offset) + ")");
  }
  if (!document.isArray()) {
    throw QeltaError(std::string("the answer is ") + (document.isObject() ? "a JSON object" : "not a JSON array") +
                     ", not an array of frames");
  }
  const QJsonArray array = document.array();
  // Checked before any frame is converted or memory reserved for them. Exactly maxFrames is still
  // taken, and an empty array gives an empty list without an error.
  if (static_cast<std::size_t>(array.size()) > maxFrames) {
    throw QeltaError("the answer holds " + std::to_string(array.size()) + " frames, more than the " +
                     std::to_string(maxFrames) + " taken from one page");
  }
  std::vector<FetchedFrame> frames;
  frames.reserve(static_cast<std::size_t>(array.size()));
  for (qsizetype i = 0; i < array.size(); ++i) frames.push_back(ReadFrame(array.at(i), i));
  return frames;
}

}  // namespace qelta::network
