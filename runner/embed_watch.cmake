# Writes OUTPUT, a C++ file holding the allocation watch's source (WATCH) as
# kAllocationWatch.
file(READ ${WATCH} text)
set(body "// Made from runner/allocation_watch.c by runner/embed_watch.cmake.\n")
string(APPEND body "#include \"runner_internal.h\"\n\nconst char kAllocationWatch[] = R\"serieslab(${text})serieslab\";\n")
file(WRITE ${OUTPUT}.new "${body}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
