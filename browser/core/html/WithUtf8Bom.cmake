# cmake -DIN=<file> -DOUT=<file> -P WithUtf8Bom.cmake: OUT is IN with a UTF-8 byte-order mark in
# front (a mark already there is kept, not doubled). The table export's page is UTF-16 with a
# mark of its own, and a script the page loads without a mark is read in the page's encoding.
string(ASCII 239 187 191 bom)
file(READ "${IN}" text)
string(FIND "${text}" "${bom}" at)
if(NOT at EQUAL 0)
  set(text "${bom}${text}")
endif()
file(WRITE "${OUT}" "${text}")
