// The small forms layer of the host: top-level windows that start hidden and borderless, with
// message-loop timers (Enabled, Interval) and sizes in twips; the program's folder and command
// line; ending the program at once. A thin adapter: the forms' handlers are portable code.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>


namespace forms {

std::wstring Utf16(const char* utf8);
std::string Utf8(const wchar_t* text);

// The command-line text after the program's path and the blanks that follow it, as UTF-8.
std::string CommandArguments();
// The program's own folder in the system ANSI code page, without a trailing backslash.
std::string ProgramFolder();
// The same folder as UTF-8, from the wide path: spelled in full whatever the code page.
std::string ProgramFolderUtf8();
// Stops the program at once: loaded forms are destroyed without their handlers running.
[[noreturn]] void EndProgram();

class Form;

// The forms of one program: the process's message loop ends when the last of them has gone.
class FormSet {
 public:
  void Added() { ++live_; }
  void Gone() {
    if (--live_ == 0) PostQuitMessage(0);
  }

 private:
  int live_ = 0;
};

// A message-loop timer of a form. Enabling a stopped timer starts a full interval; enabling a
// running one changes nothing; a timer the system could not set stays disabled.
class Timer {
 public:
  Timer(Form& form, UINT_PTR id, UINT interval, bool enabled);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  UINT Interval() const { return interval_; }

 private:
  Form& form_;
  UINT_PTR id_;
  UINT interval_;
  bool enabled_ = false;
};

// A top-level window without border or control box, off the taskbar, hidden until shown, one of
// the program's set of forms.
class Form {
 public:
  explicit Form(FormSet& set) : set_(set) {}
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;
  virtual ~Form();

  // Creates the window (hidden). `background` paints the client area.
  bool Create(const char* caption_utf8, COLORREF background);
  HWND Handle() const { return hwnd_; }
  void Show();
  // Position and size in twips, relative to the parent's client area (or the screen).
  void MoveTwips(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);

 protected:
  virtual void OnTimer(UINT_PTR /*id*/) {}
  // Close request (WM_CLOSE): the default unloads, destroying the window.
  virtual void OnClose() { DestroyWindow(hwnd_); }
  // The system's end of session asks the form to unload.
  virtual void OnQueryEndSession() { OnClose(); }
  virtual void OnPaint(HDC /*dc*/) {}
  // Paints the background, then OnPaint.
  void PaintAll(HDC dc);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

  FormSet& set_;
  HWND hwnd_ = nullptr;
  HBRUSH background_ = nullptr;
};

}  // namespace forms
