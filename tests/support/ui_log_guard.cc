// The UI tests' log writer: criticals and warnings fail the test that caused them.
#include "support/ui_log_guard.h"

#include <gtest/gtest.h>
#include <glib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cv::test {
namespace {

// Library noise that is no fault of ours, each with its reason: a message is let through when
// its domain is the one named and its text contains the one named. None is needed today: the
// only library noise the tests know, fontconfig's caches, is leak noise (suppressed for the
// leak checker where it runs), and no library logs a critical or warning in a full run.
struct Noise {
  const char* domain;
  const char* text;
  const char* reason;
};
constexpr std::array<Noise, 0> kNoise{};

std::thread::id gMainThread;
std::mutex gMutex;
std::vector<std::string> gFromOtherThreads;  // not yet reported, under gMutex
int gOutsideTests = 0;                       // under gMutex
std::vector<LogCount*> gCounts;              // main thread only

const char* fieldText(const GLogField* fields, gsize count, const char* key) {
  for (gsize i = 0; i < count; ++i) {
    if (std::strcmp(fields[i].key, key) != 0) continue;
    if (fields[i].length >= 0) return nullptr;  // binary payloads are not ours to read
    return static_cast<const char*>(fields[i].value);
  }
  return nullptr;
}

bool isNoise(const char* domain, const char* message) {
  for (const Noise& n : kNoise) {
    if (domain != nullptr && std::strcmp(domain, n.domain) == 0 && message != nullptr &&
        std::strstr(message, n.text) != nullptr) {
      return true;
    }
  }
  return false;
}

GLogWriterOutput writer(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
  if (!gCounts.empty() && std::this_thread::get_id() == gMainThread) {
    for (LogCount* c : gCounts)
      c->hear(fieldText(fields, count, "GLIB_DOMAIN"), fieldText(fields, count, "MESSAGE"));
  }
  if ((level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) != 0) {
    const char* domain = fieldText(fields, count, "GLIB_DOMAIN");
    const char* message = fieldText(fields, count, "MESSAGE");
    if (!isNoise(domain, message)) {
      const std::string text = std::string(domain != nullptr ? domain : "(no domain)") +
                               ((level & G_LOG_LEVEL_CRITICAL) != 0 ? "-CRITICAL: " : "-WARNING: ") +
                               (message != nullptr ? message : "");
      const bool inTest = ::testing::UnitTest::GetInstance()->current_test_info() != nullptr;
      if (!inTest) {
        std::lock_guard lock(gMutex);
        ++gOutsideTests;
      } else if (std::this_thread::get_id() == gMainThread) {
        // The failure carries the message; printing it again would only repeat it.
        ADD_FAILURE() << "logged during the test: " << text;
        return G_LOG_WRITER_HANDLED;
      } else {
        std::lock_guard lock(gMutex);
        gFromOtherThreads.push_back(text);
      }
    }
  }
  return g_log_writer_default(level, fields, count, data);
}

// Runs what the test left queued (pages destroyed after their transition, idle teardown) while
// the test is still current, then reports what other threads logged during it.
class Listener : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (int i = 0; i < 10000 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
    std::vector<std::string> messages;
    {
      std::lock_guard lock(gMutex);
      messages.swap(gFromOtherThreads);
    }
    for (const std::string& m : messages) ADD_FAILURE() << "logged on another thread during the test: " << m;
  }
};

}  // namespace

LogCount::LogCount(std::string domain, std::string text)
    : _domain(std::move(domain)), _text(std::move(text)) {
  gCounts.push_back(this);
}

LogCount::~LogCount() {
  gCounts.erase(std::remove(gCounts.begin(), gCounts.end(), this), gCounts.end());
}

void LogCount::hear(const char* domain, const char* message) {
  if (domain != nullptr && message != nullptr && _domain == domain &&
      std::strstr(message, _text.c_str()) != nullptr) {
    ++_count;
  }
}

void installLogGuard() {
  gMainThread = std::this_thread::get_id();
  g_log_set_writer_func(&writer, nullptr, nullptr);
  // Appended last, it hears of a test's end before the result printer does.
  ::testing::UnitTest::GetInstance()->listeners().Append(new Listener);
}

int logFailuresOutsideTests() {
  std::lock_guard lock(gMutex);
  return gOutsideTests;
}

}  // namespace cv::test
