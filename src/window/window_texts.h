// The texts that every front end shows: the passes' captions and counters, the
// greeting and the missing-file box (the form's own texts are in form1.h). UTF-8,
// in every build; a window converts them where it hands them to the system. Each
// translation unit has its own copy (internal linkage).
#pragma once

#include <string>

namespace ostconvert {

// The captions of the two passes, in the order they run, as the window shows
// them beside their counters.
constexpr const char* const kPassCaptions[2] = {"'urlsub'-=>'url'", "'url   '-=>'url'"};

// A pass's counter: the rows done and the pass's total in decimal, "12 / 40".
inline std::string CounterText(int done, int total) { return std::to_string(done) + " / " + std::to_string(total); }

// The greeting the window's memo shows from its start, line by line.
constexpr const char* const kGreetingLines[3] = {"Пользуясь случаем, передаю привет форуму forum.example.org :)", "",
                                                 "Всегда ваш, Mirtovan :)"};

// The box shown when the field names no existing file: its text and caption.
constexpr char kMissingFileText[] = "Укажите файл с базой";
constexpr char kMissingFileCaption[] = "Ошибка";

}  // namespace ostconvert
