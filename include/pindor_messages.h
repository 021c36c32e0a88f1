// Where the messages of one run go. A run has two channels: the model's own
// messages (progress lines, the spinup result, every error line the readers
// and the daily loop print; the command line shows them on standard output)
// and warnings and explanations added to them (standard error). Every routine
// that prints is handed the run's sink, so that runs in several threads of
// one process never mix their messages.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

class message_sink {
 public:
  // A message of the model, printf-formatted.
  void print(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, format);
    emit(&message_sink::write_message, format, args);
    va_end(args);
  }

  // A warning or an explanation beside the model's messages, printf-formatted.
  void warn(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, format);
    emit(&message_sink::write_warning, format, args);
    va_end(args);
  }

  virtual void write_message(std::string_view text) = 0;
  virtual void write_warning(std::string_view text) = 0;
  virtual ~message_sink() = default;

 private:
  // Formats into a buffer on the stack; only a longer text takes the heap.
  void emit(void (message_sink::*write)(std::string_view), const char* format, va_list args) {
    char buf[512];
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    if (n < 0) {
      va_end(again);
      return;
    }
    if (static_cast<std::size_t>(n) < sizeof buf) {
      (this->*write)(std::string_view(buf, static_cast<std::size_t>(n)));
    } else {
      std::string text(static_cast<std::size_t>(n) + 1, '\0');
      std::vsnprintf(text.data(), text.size(), format, again);
      text.pop_back();
      (this->*write)(text);
    }
    va_end(again);
  }
};

// A sink that keeps both channels as text, for a run's result and for tests.
class capture_sink final : public message_sink {
 public:
  void write_message(std::string_view text) override { messages.append(text); }
  void write_warning(std::string_view text) override { warnings.append(text); }

  std::string messages;  // the model's messages, in order
  std::string warnings;  // warnings and explanations, in order
};

// The sink of a program on the command line: the model's messages on
// standard output exactly as they are, warnings on standard error. For the
// programs only; the core never writes to either.
class stdio_sink final : public message_sink {
 public:
  void write_message(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  void write_warning(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
};

// A value as the explanations on standard error quote it: in double quotes,
// a control character (a NUL, a line break) shown as \xNN, and a value longer
// than 80 characters cut there with "…", so that no refusal repeats a huge
// value or is cut short by a NUL.
inline std::string shown_value(std::string_view v) {
  constexpr std::size_t kMostShown = 80;
  std::string shown = "\"";
  std::size_t count = 0;
  for (const char c : v) {
    const auto u = static_cast<unsigned char>(c);
    // Cut between characters, never inside one of UTF-8's.
    if (count >= kMostShown && (u & 0xC0) != 0x80) {
      shown += "…";
      break;
    }
    if (u < 0x20 || u == 0x7f) {
      constexpr char kHex[] = "0123456789abcdef";
      shown += "\\x";
      shown += kHex[u >> 4];
      shown += kHex[u & 0xf];
    } else {
      shown += c;
    }
    count += (u & 0xC0) != 0x80 ? 1 : 0;  // characters, not bytes
  }
  return shown + "\"";
}
