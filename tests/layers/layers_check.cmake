# The layers are held by the build: each library sees only the headers of what it links. Each
# case takes a real source file's own compile command from the build's compile_commands.json
# and compiles a probe with it: the file with a header it may see put in front compiles; the
# file with a header from a layer it does not stand on put in front is an error naming that
# header. And no include anywhere climbs out of its folder with "..".
#
#   cmake -DCOMPILE_COMMANDS=... -DSOURCE_DIR=... -DSCRATCH=... -P layers_check.cmake

file(READ ${COMPILE_COMMANDS} commands)
file(MAKE_DIRECTORY ${SCRATCH})
set(failures 0)

# The command and the folder the build runs it in, for `source`.
function(command_for source command_var directory_var)
  string(FIND "${commands}" "\"file\": \"${source}\"" at)
  if(at LESS 0)
    message(FATAL_ERROR "${source} is not in ${COMPILE_COMMANDS}")
  endif()
  string(SUBSTRING "${commands}" 0 ${at} before)
  string(FIND "${before}" "{" start REVERSE)
  string(SUBSTRING "${commands}" ${start} -1 rest)
  string(FIND "${rest}" "}" length)
  math(EXPR length "${length} + 1")
  string(SUBSTRING "${rest}" 0 ${length} entry)
  string(JSON command GET "${entry}" command)
  string(JSON directory GET "${entry}" directory)
  set(${command_var} "${command}" PARENT_SCOPE)
  set(${directory_var} "${directory}" PARENT_SCOPE)
endfunction()

# Compiles `source` with `header` included in front of it; `outcome_var` is 0 when it compiled,
# the compiler's messages in `output_var`.
function(compile_with source header outcome_var output_var)
  command_for(${source} command directory)
  # Only the syntax is checked; the object file and the source named in the command go.
  string(REGEX REPLACE " -o [^ ]+" "" command "${command}")
  string(REGEX REPLACE " -c [^ ]+" "" command "${command}")
  string(MAKE_C_IDENTIFIER "${source}_${header}" name)
  set(probe ${SCRATCH}/${name}.cpp)
  file(WRITE ${probe} "#include \"${header}\"\n#include \"${source}\"\n")
  separate_arguments(arguments UNIX_COMMAND "${command}")
  execute_process(COMMAND ${arguments} -fsyntax-only ${probe}
    WORKING_DIRECTORY ${directory} RESULT_VARIABLE outcome OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  set(${outcome_var} "${outcome}" PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

# FILE, under src/: may include ALLOWED, may not include FORBIDDEN.
function(check file allowed forbidden)
  set(source ${SOURCE_DIR}/src/${file})
  compile_with(${source} ${allowed} outcome output)
  if(NOT outcome EQUAL 0)
    message(SEND_ERROR "${file} with \"${allowed}\", which it may see, does not compile:\n${output}")
    return()
  endif()
  compile_with(${source} ${forbidden} outcome output)
  get_filename_component(forbidden_name ${forbidden} NAME)
  if(outcome EQUAL 0)
    message(SEND_ERROR "${file} compiles with \"${forbidden}\", a header of a layer it does not stand on")
  elseif(NOT output MATCHES "${forbidden_name}: No such file or directory")
    message(SEND_ERROR "${file} with \"${forbidden}\" fails, but not for want of the header:\n${output}")
  else()
    message(STATUS "${file}: \"${allowed}\" seen, \"${forbidden}\" not")
  endif()
endfunction()

# The game sees the services, no host.
check(board/grid.cpp platform/screen.h hosts/window/title.h)
# The services see nothing above them.
check(platform/screen.cpp platform/keyboard.h flow/game.h)
# The scripts see the services and not the game.
check(hosts/script/script.cpp platform/file_names.h flow/game.h)
# What every real-time host shares sees the game and the timeline, not the window nor SDL.
check(hosts/realtime/synth.cpp hosts/timeline/timeline.h hosts/window/settings.h)
# The page's parts see what the real-time hosts share, not the window's own.
check(hosts/web/page_wall.cpp hosts/realtime/pause.h hosts/window/launch.h)

# No include reaches out of its folder by a relative path: the include roots would not see it.
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/tools/*.cpp
  ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/apps/*.cpp ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h
  ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/fuzz/*.cpp)
foreach(source ${sources})
  file(STRINGS ${source} climbing REGEX "^[ \t]*#[ \t]*include[ \t]*\"\\.\\./")
  if(climbing)
    message(SEND_ERROR "${source} includes by a path out of its folder: ${climbing}")
  endif()
endforeach()
