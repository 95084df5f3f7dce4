#pragma once
// While one lives, what the process writes to standard error goes nowhere. The system
// libraries that SDL probes for a display or a sound device print lines of their own
// when there is none; the caller reports the outcome in one line of its own instead.
namespace engine::sdl {

class QuietStderr {
public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace engine::sdl
