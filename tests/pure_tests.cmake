# The test files that need no database engine, room by room, named in their
# room's folder under tests/. The Linux build makes its rooms' programs of them
# (tests/ROOM/CMakeLists.txt), the Windows build the same ones, run under wine
# (tests/win32/CMakeLists.txt): one list for both.
set(OSTCONVERT_PURE_TESTS_database parameter_blocks_test.cpp sql_params_test.cpp status_vector_test.cpp
    sqlda_test.cpp info_reply_test.cpp column_charset_test.cpp)
set(OSTCONVERT_PURE_TESTS_conversion passes_test.cpp selection_test.cpp rows_left_test.cpp
    database_name_test.cpp)
set(OSTCONVERT_PURE_TESTS_settings settings_file_test.cpp)
set(OSTCONVERT_PURE_TESTS_platform translation_test.cpp)
set(OSTCONVERT_PURE_TESTS_window window_rules_test.cpp scroll_bars_test.cpp)
set(OSTCONVERT_PURE_TESTS_cli terminal_window_test.cpp options_test.cpp)

# ostconvert_pure_tests(OUT ROOM...): the pure test files of those rooms, with
# their full paths, for a program built outside the rooms' folders.
function(ostconvert_pure_tests out)
  set(files)
  foreach(room IN LISTS ARGN)
    list(TRANSFORM OSTCONVERT_PURE_TESTS_${room} PREPEND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${room}/
         OUTPUT_VARIABLE in_room)
    list(APPEND files ${in_room})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
