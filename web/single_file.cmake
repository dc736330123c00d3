# Writes the page as one file: index.html with its style, the module (its
# WebAssembly inside, in base64), the check's worker and the page's script
# written into it. The module's own script element doubles as the worker's
# source: app.js joins its text with the worker's into a Blob.
#
# cmake -DSOURCE=web -DMODULE=serieslab-single.js -DOUTPUT=serieslab.html -P single_file.cmake

foreach(name index.html style.css app.js check_worker.js)
  file(READ ${SOURCE}/${name} text_${name})
endforeach()
file(READ ${MODULE} text_module)

# A script may not hold "</script", or the page would end it there.
foreach(name app.js check_worker.js module)
  string(TOLOWER "${text_${name}}" lower)
  string(FIND "${lower}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${name} holds \"</script\" and cannot be written inside the page")
  endif()
endforeach()

# Every piece of index.html replaced here must be there.
set(html "${text_index.html}")
function(replace from to)
  string(FIND "${html}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "index.html has no \"${from}\" to replace")
  endif()
  string(REPLACE "${from}" "${to}" replaced "${html}")
  set(html "${replaced}" PARENT_SCOPE)
endfunction()

replace("<link rel=\"stylesheet\" href=\"style.css\">" "<style>\n${text_style.css}</style>")
replace("  <script src=\"serieslab.js\" defer></script>\n" "")
replace("  <script src=\"app.js\" defer></script>\n" "")
replace("</body>" "<script id=\"serieslab-module\">\n${text_module}</script>
<script id=\"serieslab-worker\" type=\"text/plain\">\n${text_check_worker.js}</script>
<script>\n${text_app.js}</script>
</body>")
file(WRITE ${OUTPUT} "${html}")
