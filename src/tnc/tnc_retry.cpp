#include "tnc/tnc_retry.h"

namespace qelta::tnc {
namespace {

// A connection that lasts this long without a byte is a real one.
constexpr int ConfirmMs = 1000;

}  // namespace

TncRetry::TncRetry(LiveSource& source, std::function<void()> attempt) : m_source(source) {
  m_timer.setSingleShot(true);
  // Precise: the short pause is what keeps the gap after a TNC comes back
  // under a quarter of a second.
  m_timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&m_timer, &QTimer::timeout, &source, std::move(attempt));
  m_confirm.setSingleShot(true);
  QObject::connect(&m_confirm, &QTimer::timeout, &source, [this] { Tell("connected to " + m_source.Name()); });
}

void TncRetry::Wait(const QString& reason, bool slow) {
  if (m_timer.isActive()) return;
  if (!m_absent.isValid()) {
    m_absent.start();
    m_hollow = m_lastState.isEmpty() ? false : !m_gotBytes;
  }
  m_confirm.stop();
  Tell("waiting for the TNC at " + m_source.Name() + ": " + reason);
  m_timer.start(slow ? RetryDelay::LongMs : RetryDelay::AfterMs(m_absent.elapsed()));
}

void TncRetry::Connected() {
  m_absent.invalidate();
  m_gotBytes = false;
  if (m_hollow) {
    m_confirm.start(ConfirmMs);
  } else {
    Tell("connected to " + m_source.Name());
  }
}

void TncRetry::Receiving() {
  m_gotBytes = true;
  m_hollow = false;
  if (m_confirm.isActive()) {
    m_confirm.stop();
    Tell("connected to " + m_source.Name());
  }
}

void TncRetry::Stop() {
  m_timer.stop();
  m_confirm.stop();
}

void TncRetry::Tell(const QString& state) {
  if (state != m_lastState) emit m_source.stateChanged(state);
  m_lastState = state;
}

}  // namespace qelta::tnc
