// The application object (application.cpp) on the real system (under wine
// here): what an event handler throws reaches the default error display.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <stdexcept>

#include "platform/errors.h"
#include "platform/translation.h"
#include "window_support.h"

namespace ostconvert::win32::test {
namespace {

class ApplicationTest : public TWindowFixture {};

// What an event handler throws reaches the default error display, whatever it is.
TEST_F(ApplicationTest, HandlerFailureReachesTheDefaultDisplay) {
  const struct {
    const char* Kind;
    std::function<void()> Thrower;
    const char* Text;  // nullptr: no box
  } cases[] = {
      {"Exception", [] { throw Exception("Thrown by a handler"); }, "Thrown by a handler."},
      {"std::exception", [] { throw std::out_of_range("Out of range!"); }, "Out of range!"},
      {"not an exception", [] { throw 42; }, "Unknown error."},
      {"EAbort: silent", [] { throw EAbort(); }, nullptr},
      // The window speaks Russian: our texts (UTF-8) and the server's (windows-1251)
      // both reach the box as the same characters.
      {"our text", [] { throw Exception(_("The run was interrupted.")); }, "Запуск прерван."},
      {"the server's text", [] { throw Exception("\xc7\xe0\xef\xe8\xf1\xfc \xe7\xe0\xef\xf0\xe5\xf9\xe5\xed\xe0"); },
       "Запись запрещена."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kind);
    TBoxWatch watch(form_->Button1);
    application_.Guard(c.Thrower);  // returns: the program goes on
    application_.ProcessPendingMessages();
    ASSERT_EQ(watch.Shown.size(), c.Text != nullptr ? 1u : 0u);
    if (c.Text == nullptr) continue;
    EXPECT_EQ(watch.Shown[0].Caption, "win32_window_test");
    EXPECT_EQ(watch.Shown[0].Text, c.Text);
  }
}

}  // namespace
}  // namespace ostconvert::win32::test
