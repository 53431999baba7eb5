# Run by cmake --install: writes the desktop entry of the installed program.
# Exec names the program by its full path, quoted and escaped as desktop
# entries want it, as the program's own per-user registration writes it, so
# that the entry starts the program whether or not its folder is on the PATH.
set(program "${CMAKE_INSTALL_PREFIX}/bin/korvi")
string(REPLACE "\\" "\\\\\\\\" exec "${program}")
foreach(special "\"" "`" "$")
  string(REPLACE "${special}" "\\\\${special}" exec "${exec}")
endforeach()
string(REPLACE "%" "%%" exec "${exec}")
set(KORVI_EXEC "\"${exec}\"")
file(READ "${KORVI_DESKTOP_TEMPLATE}" template)
string(CONFIGURE "${template}" entry_text @ONLY)
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/korvi.desktop")
message(STATUS "Installing: ${entry}")
file(WRITE "${entry}" "${entry_text}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
