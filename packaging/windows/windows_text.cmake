# Writes a UTF-8 text file as Windows' own editors read it best: CR LF line ends and a byte
# order mark, without which older editors take the file for the ANSI code page.
#   cmake -DINPUT=file -DOUTPUT=file -P windows_text.cmake
file(READ ${INPUT} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 byte_order_mark)
file(WRITE ${OUTPUT} "${byte_order_mark}${text}")
