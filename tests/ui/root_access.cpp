#include "root_access.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace qelta::uitest {
namespace {

constexpr std::uint32_t FileAccessCaps = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// The raw calls change the calling thread alone, which is what a test on the
// window's thread wants; glibc has no wrapper for them.
bool SetEffective(bool raise) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  if (raise) {
    data[0].effective |= data[0].permitted & FileAccessCaps;
  } else {
    data[0].effective &= ~FileAccessCaps;
  }
  return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

WithoutRootAccess::WithoutRootAccess() {
  if (::geteuid() != 0) return;
  m_lowered = SetEffective(false);
  m_held = m_lowered;
}

WithoutRootAccess::~WithoutRootAccess() {
  if (m_lowered) SetEffective(true);
}

}  // namespace qelta::uitest
