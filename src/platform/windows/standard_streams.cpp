#include "platform/standard_streams.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace konnexa {

void PrepareStandardOutput() {
    // Binary mode: the log's CR LF line ends reach the reader as written, not as CR CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace konnexa
