# Checks of the built package, run by CTest as
#   cmake -DCHECK=<check> -DKIND=zip|deb -DPACKAGE_DIR=... -DWORK_DIR=... -P
# build              runs cpack into PACKAGE_DIR (the fixture of the others)
# contents           the package's file list (and the .deb's fields)
# line_ends          the shipped text files are ASCII with CR LF line ends
# example            the example options file gives the result it documents
# man_pages          the man pages render without warnings (deb)
# changelog          changelog.gz is CHANGELOG.md's latest release (deb)
# copyright          the copyright file is machine-readable and holds the
#                    text of LICENSE (deb)
# lintian            lintian --pedantic finds no error and no warning (deb)
# version_resource   both .exe files carry the version resource (zip)
# Further variables: CPACK, CPACK_CONFIG, EXPECTED_LIST, VERSION, EMULATOR,
# WINDRES, LINTIAN, SOURCE_DIR, textswapc_description, quietrun_description,
# copyright_notice.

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
    foreach(field Package Version Maintainer Section Description Depends)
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
    if(NOT field_Maintainer MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
      fail("${package}: Maintainer '${field_Maintainer}' is not 'Name <address>'")
    endif()
    # dpkg-shlibdeps computes it; without dpkg-dev CPack leaves it out.
    if(NOT field_Depends MATCHES "(^|, )libc6 \\(>= [0-9.]+\\)")
      fail("${package}: Depends '${field_Depends}' names no libc6 version")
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

function(gunzip in out)
  find_program(GZIP gzip REQUIRED)
  execute_process(COMMAND ${GZIP} -dc ${in} OUTPUT_FILE ${out}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    fail("${in} is not gzip-compressed")
  endif()
endfunction()

function(check_man_pages)
  unpack()
  find_program(GROFF groff REQUIRED)
  foreach(page textswapc.1 quietrun.1)
    set(file ${WORK_DIR}/${page})
    gunzip(${root}/usr/share/man/man1/${page}.gz ${file})
    execute_process(COMMAND ${GROFF} -man -ww -z ${file}
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
      fail("${page} does not render cleanly (${rc}):\n${err}")
    endif()
    file(STRINGS ${file} title REGEX "^\\.TH ")
    get_filename_component(program ${page} NAME_WE)
    if(NOT title MATCHES "\"${program} ${VERSION}\"")
      fail("${page}: the title line does not name ${program} ${VERSION}: ${title}")
    endif()
    file(STRINGS ${file} copyright REGEX "MIT licence")
    if(NOT copyright)
      fail("${page} does not name the licence")
    endif()
  endforeach()
endfunction()

function(check_changelog)
  unpack()
  set(file ${WORK_DIR}/changelog)
  gunzip(${root}/usr/share/doc/textswapc/changelog.gz ${file})
  file(STRINGS ${file} lines)
  list(GET lines 0 first)
  if(NOT first STREQUAL "textswapc (${VERSION}) unstable; urgency=medium")
    fail("changelog.gz begins with '${first}', not release ${VERSION}")
  endif()
  file(STRINGS ${SOURCE_DIR}/CHANGELOG.md items REGEX "^- ")
  list(GET items 0 item)
  string(REGEX REPLACE "^- " "  * " item "${item}")
  list(FIND lines "${item}" at)
  if(at LESS 0)
    fail("changelog.gz lacks the first item of CHANGELOG.md: ${item}")
  endif()
  run(dpkg-parsechangelog -l ${file} -S Version)
  string(STRIP "${run_output}" parsed)
  if(NOT parsed STREQUAL VERSION)
    fail("dpkg-parsechangelog reads version '${parsed}'")
  endif()
endfunction()

# The copyright file says MIT in Debian's words, and its text is LICENSE's.
function(check_copyright)
  unpack()
  file(READ ${root}/usr/share/doc/textswapc/copyright text)
  if(NOT text MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
    fail("copyright is not in the machine-readable format")
  endif()
  if(NOT text MATCHES "\nLicense: Expat\n (.*)$")
    fail("copyright has no stand-alone Expat licence paragraph")
  endif()
  string(REGEX REPLACE "\n \\.\n" "\n\n" body "${CMAKE_MATCH_1}")
  string(REPLACE "\n " "\n" body "${body}")
  file(READ ${SOURCE_DIR}/LICENSE license)
  string(FIND "${license}" "${body}" at)
  if(at LESS 0)
    fail("the licence text of copyright differs from LICENSE")
  endif()
endfunction()

# Every tag down to the pedantic ones fails, except the one docs/development.md
# explains: quietrun is built with the checked string functions, but none of
# its calls has a bound the compiler knows, so none is linked in.
function(check_lintian)
  find_package_file(package)
  set(explained "I: textswapc: hardening-no-fortify-functions [usr/bin/quietrun]")
  execute_process(COMMAND ${LINTIAN} --pedantic --display-info --tag-display-limit 0
      ${package}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}")
  string(REPLACE "\n" ";" lines "${out}")
  set(unexplained)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[EWIPX]: " AND NOT line IN_LIST explained)
      list(APPEND unexplained "${line}")
    endif()
  endforeach()
  if(NOT rc EQUAL 0 OR unexplained)
    list(JOIN unexplained "\n" unexplained)
    fail("lintian (${rc}):\n${unexplained}\n${err}")
  endif()
endfunction()

function(check_version_resource)
  unpack()
  file(STRINGS ${SOURCE_DIR}/LICENSE holder REGEX "^Copyright \\(c\\) ")
  string(REGEX REPLACE "^Copyright \\(c\\) " "" holder "${holder}")
  string(FIND "${copyright_notice}" "${holder}" at)
  if(holder STREQUAL "" OR at LESS 0)
    fail("the notice '${copyright_notice}' does not name LICENSE's '${holder}'")
  endif()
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
        "VALUE \"OriginalFilename\", \"${program}.exe\""
        "VALUE \"LegalCopyright\", \"${copyright_notice}\""
        "VALUE \"CompanyName\", \"textswap\""
        # The application manifest (windres doubles its quotes): run as the
        # user who starts it, on every Windows from Vista to 11.
        "1 24 /* RT_MANIFEST */"
        "<requestedExecutionLevel level=\"\"asInvoker\"\" uiAccess=\"\"false\"\"/>"
        "<supportedOS Id=\"\"{e2011457-1546-43c5-a5fe-008deee3d3f0}\"\"/>"
        "<supportedOS Id=\"\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"\"/>"
        "<supportedOS Id=\"\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"\"/>"
        "<supportedOS Id=\"\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"\"/>"
        "<supportedOS Id=\"\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"\"/>")
      string(FIND "${run_output}" "${want}" at)
      if(at LESS 0)
        fail("${program}.exe: no '${want}' in its resources:\n${run_output}")
      endif()
    endforeach()
    # The ANSI code page stays the system's.
    string(FIND "${run_output}" "activeCodePage" at)
    if(at GREATER_EQUAL 0)
      fail("${program}.exe: its manifest sets the code page:\n${run_output}")
    endif()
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
