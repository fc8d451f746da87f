#pragma once

#include <QElapsedTimer>
#include <chrono>
#include <cstdint>

namespace qelta::ui {

// During a load the window must repaint and answer input (Exit above all),
// yet processing events after each of a hundred thousand frames would cost
// more than reading them. So the clock is read every few frames and events
// are processed once `interval` has passed since the last time.
class EventYield {
 public:
  static constexpr std::chrono::milliseconds DefaultInterval{20};
  static constexpr unsigned FramesPerClockCheck = 16;

  explicit EventYield(std::chrono::milliseconds interval = DefaultInterval);

  // Called after every frame.
  void AfterFrame();
  void ProcessNow();
  std::uint64_t Yields() const { return m_yields; }

 private:
  std::chrono::milliseconds m_interval;
  QElapsedTimer m_clock;
  unsigned m_frames = 0;
  std::uint64_t m_yields = 0;
};

}  // namespace qelta::ui
