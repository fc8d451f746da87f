// qelta-decode answers "." for C-locale names without loading Qt; Qt must
// give the same for every such name, or the window and the batch command
// would disagree.
#include "cli/locale_separator.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace qelta::cli {
namespace {

TEST(LocaleSeparator, CLocaleNamesAreThoseQtWritesWithAPoint) {
  for (const char* name : {"", "C", "POSIX", "C.UTF-8", "C.utf8", "C.ISO-8859-1"}) {
    EXPECT_TRUE(IsCLocaleName(name)) << name;
    EXPECT_EQ(QLocale(QString::fromLatin1(name)).decimalPoint(), QStringLiteral(".")) << name;
  }
  // Looked up, whatever the separator turns out to be.
  for (const char* name : {"de_DE.UTF-8", "de_CH.UTF-8", "en_US.UTF-8", "Ca_ES", "CC"}) {
    EXPECT_FALSE(IsCLocaleName(name)) << name;
  }
}

}  // namespace
}  // namespace qelta::cli
