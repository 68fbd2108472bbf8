# Writes one script file as a C++ byte array (no string-literal escaping to get wrong).
file(READ "${IN}" _hex HEX)
string(LENGTH "${_hex}" _len)
math(EXPR _bytes "${_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _arr "${_hex}")
file(WRITE "${OUT}" "#include <string_view>\nnamespace ${NS} {\nnamespace {\nconst char data_[] = {${_arr}0};\n}\nextern const std::string_view ${NAME};\nconst std::string_view ${NAME}{data_, ${_bytes}};\n}\n")
