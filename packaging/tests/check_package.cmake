# Checks of the built package, run by CTest as
#   cmake -DCHECK=<check> -DKIND=zip|deb -DPACKAGE_DIR=... -DWORK_DIR=... -P
# build              runs cpack into PACKAGE_DIR (the fixture of the others)
# contents           the package's file list (and the .deb's fields)
# line_ends          the shipped text files are ASCII with CR LF line ends
# example            the example options file gives the result it documents
# man_pages          the man pages render without warnings (deb)
# version_resource   both .exe files carry the version resource (zip)
# Further variables: CPACK, CPACK_CONFIG, EXPECTED_LIST, VERSION, EMULATOR,
# WINDRES, textswapc_description, quietrun_description.

cmake_minimum_required(VERSION 3.21)

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${text}")
endfunction()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(JOIN " " command ${ARGN})
    fail("'${command}' failed (${rc}):\n${out}${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

function(find_package_file out_var)
  if(KIND STREQUAL "zip")
    set(expected ${PACKAGE_DIR}/textswapc-${VERSION}-win32.zip)
    if(NOT EXISTS ${expected})
      file(GLOB found ${PACKAGE_DIR}/*.zip)
      fail("no ${expected}; found: ${found}")
    endif()
    set(${out_var} ${expected} PARENT_SCOPE)
  else()
    file(GLOB found ${PACKAGE_DIR}/*.deb)
    list(LENGTH found count)
    if(NOT count EQUAL 1)
      fail("expected one .deb in ${PACKAGE_DIR}, found: ${found}")
    endif()
    set(${out_var} ${found} PARENT_SCOPE)
  endif()
endfunction()

# Unpacks the package into WORK_DIR/pkg; sets `root` to where the files
# are and `package` to the package file.
macro(unpack)
  find_package_file(package)
  set(root ${WORK_DIR}/pkg)
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  if(KIND STREQUAL "zip")
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${package}
      WORKING_DIRECTORY ${root} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      fail("cannot unpack ${package}")
    endif()
  else()
    run(dpkg-deb -x ${package} ${root})
  endif()
endmacro()

function(check_contents)
  find_package_file(package)
  if(KIND STREQUAL "zip")
    run(${CMAKE_COMMAND} -E tar tf ${package})
    string(REGEX REPLACE "\n$" "" listing "${run_output}")
    string(REPLACE "\n" ";" entries "${listing}")
  else()
    # "-rwxr-xr-x root/root 14056 2024-01-01 00:00 ./usr/bin/textswapc":
    # keep mode and path of every file.
    run(dpkg-deb -c ${package})
    string(REPLACE "\n" ";" lines "${run_output}")
    set(entries)
    foreach(line IN LISTS lines)
      if(line MATCHES "^(-[-rwxs]+) .* \\./(.*[^/])$")
        list(APPEND entries "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
      elseif(line MATCHES "^[^d]")
        list(APPEND entries "${line}")  # a link or an odd entry: show it
      endif()
    endforeach()
  endif()
  file(STRINGS ${EXPECTED_LIST} expected REGEX "^[^#]")
  list(SORT entries)
  list(SORT expected)
  if(NOT entries STREQUAL expected)
    string(REPLACE ";" "\n  " got "${entries}")
    string(REPLACE ";" "\n  " want "${expected}")
    fail("${package} holds\n  ${got}\nexpected\n  ${want}")
  endif()
  if(KIND STREQUAL "deb")
    foreach(field Package Version Maintainer Section Description)
      run(dpkg-deb -f ${package} ${field})
      string(STRIP "${run_output}" value)
      if(value STREQUAL "")
        fail("${package}: field ${field} is empty")
      endif()
      set(field_${field} "${value}")
    endforeach()
    if(NOT field_Package STREQUAL "textswapc" OR
       NOT field_Version STREQUAL "${VERSION}")
      fail("${package}: Package '${field_Package}', Version '${field_Version}'")
    endif()
    if(NOT field_Description MATCHES "\n .*quietrun")
      fail("${package}: no long description: ${field_Description}")
    endif()
  endif()
endfunction()

function(check_line_ends)
  unpack()
  if(KIND STREQUAL "zip")
    set(files README.txt LICENSE.txt textswap.ini)
  else()
    set(files usr/share/doc/textswapc/examples/textswap.ini)
  endif()
  foreach(name IN LISTS files)
    file(READ ${root}/${name} hex HEX)
    string(REGEX MATCHALL ".." bytes "${hex}")
    list(JOIN bytes " " spaced)
    set(spaced " ${spaced} ")
    if(spaced MATCHES " [89a-f]")
      fail("${name} holds bytes outside ASCII")
    endif()
    if(NOT spaced MATCHES "0d 0a $")
      fail("${name} does not end in CR LF")
    endif()
    string(REPLACE " 0d 0a" " crlf" rest "${spaced}")
    if(rest MATCHES " 0[ad] ")
      fail("${name} has a line end other than CR LF")
    endif()
  endforeach()
endfunction()

# The example options file documents its effect on one line; running the
# packaged program with it on that line must give exactly that.
function(check_example)
  unpack()
  if(KIND STREQUAL "zip")
    set(program ${root}/textswapc.exe)
    set(options ${root}/textswap.ini)
    set(options_arg)  # the default: textswap.ini beside the program
  else()
    set(program ${root}/usr/bin/textswapc)
    set(options ${root}/usr/share/doc/textswapc/examples/textswap.ini)
    set(options_arg ${options})
  endif()
  file(READ ${options} text)  # drops the CRs
  if(NOT text MATCHES
      "; With this file, the line\n;   ([^\n]*)\n; becomes\n;   ([^\n]*)\n; with ([0-9]+) changes")
    fail("${options} documents no example")
  endif()
  set(input "${CMAKE_MATCH_1}")
  set(result "${CMAKE_MATCH_2}")
  set(changes "${CMAKE_MATCH_3}")

  set(run_dir ${WORK_DIR}/run)
  file(REMOVE_RECURSE ${run_dir})
  file(MAKE_DIRECTORY ${run_dir}/out)
  file(WRITE ${run_dir}/example.txt "${input}\n")
  execute_process(
    COMMAND ${EMULATOR} ${program} example.txt out ${options_arg}
    WORKING_DIRECTORY ${run_dir}
    INPUT_FILE /dev/null  # the final wait ends at once
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("textswapc exited with ${rc}:\n${out}${err}")
  endif()
  file(WRITE ${run_dir}/expected.txt "${result}\r\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
    ${run_dir}/out/example.txt ${run_dir}/expected.txt RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    file(READ ${run_dir}/out/example.txt got HEX)
    fail("the example gave (hex) ${got}, not '${result}' CR LF")
  endif()
  string(REPLACE "\r\n" "\n" out "${out}")
  if(NOT out MATCHES "\n    1 file\\(s\\) processed\\.\n +${changes} change\\(s\\) made\\.\n")
    fail("the example's summary is not 1 file, ${changes} changes:\n${out}")
  endif()
endfunction()

function(check_man_pages)
  unpack()
  find_program(GROFF groff REQUIRED)
  foreach(page textswapc.1 quietrun.1)
    set(file ${root}/usr/share/man/man1/${page})
    execute_process(COMMAND ${GROFF} -man -ww -z ${file}
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
      fail("${page} does not render cleanly (${rc}):\n${err}")
    endif()
    file(STRINGS ${file} title REGEX "^\\.TH ")
    if(NOT title MATCHES "\"textswap ${VERSION}\"")
      fail("${page}: the title line does not name version ${VERSION}: ${title}")
    endif()
  endforeach()
endfunction()

function(check_version_resource)
  unpack()
  string(REPLACE "." ", " commas "${VERSION}")  # as windres writes it
  foreach(program textswapc quietrun)
    run(${WINDRES} -i ${root}/${program}.exe -O rc)
    foreach(want
        "FILEVERSION ${commas}, 0"
        "PRODUCTVERSION ${commas}, 0"
        "VALUE \"ProductName\", \"textswap\""
        "VALUE \"ProductVersion\", \"${VERSION}\""
        "VALUE \"FileVersion\", \"${VERSION}\""
        "VALUE \"FileDescription\", \"${${program}_description}\""
        "VALUE \"OriginalFilename\", \"${program}.exe\"")
      string(FIND "${run_output}" "${want}" at)
      if(at LESS 0)
        fail("${program}.exe: no '${want}' in its resources:\n${run_output}")
      endif()
    endforeach()
  endforeach()
endfunction()

if(CHECK STREQUAL "build")
  file(REMOVE_RECURSE ${PACKAGE_DIR})
  run(${CPACK} --config ${CPACK_CONFIG} -B ${PACKAGE_DIR})
elseif(COMMAND check_${CHECK})
  cmake_language(CALL check_${CHECK})
else()
  fail("unknown CHECK '${CHECK}'")
endif()
