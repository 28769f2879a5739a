# Configures and builds the source tree with BUILD_TESTING=OFF and no
# googletest to be found, as the README's first command does, and checks
# that the two programs come out and nothing of the tests does.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... -DGENERATOR=... -P
cmake_minimum_required(VERSION 3.21)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "'${command}' failed (${rc}):\n${out}${err}")
  endif()
endfunction()

set(build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CXX}
  -DBUILD_TESTING=OFF -DGTEST_SOURCE_DIR=${WORK_DIR}/no-googletest)
run(${CMAKE_COMMAND} --build ${build} -j 2)

foreach(program textswapc quietrun)
  if(NOT EXISTS ${build}/${program})
    message(FATAL_ERROR "${program} was not built")
  endif()
endforeach()
foreach(unwanted unit_tests argv_recorder googletest tests)
  if(EXISTS ${build}/${unwanted})
    message(FATAL_ERROR "${unwanted} was built although BUILD_TESTING is OFF")
  endif()
endforeach()
file(STRINGS ${build}/CMakeCache.txt python REGEX "^Python3_EXECUTABLE")
if(python)
  message(FATAL_ERROR "the configure step looked for Python: ${python}")
endif()

# The shipped example, as the README runs it.
file(MAKE_DIRECTORY ${WORK_DIR}/out)
execute_process(
  COMMAND ${build}/textswapc -s "examples/docs/*.txt" ${WORK_DIR}/out
          examples/textswap.ini
  WORKING_DIRECTORY ${SOURCE_DIR} INPUT_FILE /dev/null RESULT_VARIABLE rc)
file(READ ${WORK_DIR}/out/notes.txt notes)
string(FIND "${notes}" "BarWidget 2.0 release notes\nSee barwidget" at)  # READ drops CRs
if(NOT rc EQUAL 0 OR NOT at EQUAL 0)
  message(FATAL_ERROR "the example gave exit code ${rc} and:\n${notes}")
endif()
