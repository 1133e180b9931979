# Generates a GResource C source holding every file of the built UI under "/ui".
# Rewrites the output only when the pages changed, so the executable relinks only then.
if(NOT EXISTS "${DIST}/index.html")
  message(FATAL_ERROR "The UI is not built (${DIST}/index.html missing): run 'make build' or 'npm run build' in ui/")
endif()
file(GLOB_RECURSE files RELATIVE "${DIST}" "${DIST}/*")
list(SORT files)
set(xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"/ui\">\n")
foreach(f ${files})
  string(REPLACE "&" "&amp;" esc "${f}")
  string(APPEND xml "    <file>${esc}</file>\n")
endforeach()
string(APPEND xml "  </gresource>\n</gresources>\n")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/ui.gresource.xml" "${xml}")
execute_process(
  COMMAND glib-compile-resources --sourcedir=${DIST} --generate-source --c-name stowmark_ui
          --target=${WORK}/ui_resources.c ${WORK}/ui.gresource.xml
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "glib-compile-resources failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WORK}/ui_resources.c ${OUT})
