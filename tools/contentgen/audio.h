// Sounds synthesised with sox and narration spoken by espeak-ng.
#pragma once

#include <string>
#include <vector>

namespace contentgen {

// Runs a program with arguments (no shell); true when it exits with 0.
bool runProgram(const std::vector<std::string>& argv, std::string& error);

// sox with a repeatable random source, so that an ogg stream keeps its serial.
bool synthesiseOgg(const std::string& outPath, const std::string& effects, std::string& error);
bool encodePcmOgg(const std::string& rawPath, int rate, const std::string& outPath, std::string& error);

struct Narration {
  std::vector<short> pcm;
  int rate = 22050;
  std::vector<std::size_t> eventOffsets;  // code points into the spoken text
  std::vector<int> eventMs;
  int totalMs = 0;
};

// espeak-ng holds global state: one Narrator at a time, on one thread.
class Narrator {
 public:
  Narrator();
  ~Narrator();
  Narrator(const Narrator&) = delete;
  Narrator& operator=(const Narrator&) = delete;
  bool ok() const { return rate_ > 0; }
  bool setVoice(const std::string& lang, int wordsPerMinute);
  bool speak(const std::string& text, Narration& out);

 private:
  int rate_ = 0;
};

}  // namespace contentgen
