// The texts that every front end shows, in one place: the passes' captions, the
// greeting and the missing-file box. UTF-8 in the source; a build that compiles
// with another execution character set (the Windows window's windows-1251) gets
// them in that one. Each translation unit has its own copy (internal linkage).
#pragma once

namespace ostconvert {

// The captions of the two passes, in the order they run, as the window shows
// them beside their counters.
constexpr const char* const kPassCaptions[2] = {"'urlsub'-=>'url'", "'url   '-=>'url'"};

// The greeting the window's memo shows from its start, line by line.
constexpr const char* const kGreetingLines[3] = {"Пользуясь случаем, передаю привет форуму forum.example.org :)", "",
                                                 "Всегда ваш, Mirtovan :)"};

// The box shown when the field names no existing file: its text and caption.
constexpr char kMissingFileText[] = "Укажите файл с базой";
constexpr char kMissingFileCaption[] = "Ошибка";

}  // namespace ostconvert
