/* Reference for the benchmark: the least a program doing this job can do.
   It makes the same system calls as the converter on an obj input (open,
   read the header and the data block, close, create the output, write it,
   print two lines) with no parsing, no stdio and no checks. */
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

static unsigned char data[65536 + 64];

int main(int argc, char** argv) {
  if (argc < 3) return 1;
  int in = open(argv[1], O_RDONLY);
  if (in < 0) return 1;
  ssize_t got = read(in, data, 64);
  ssize_t more = read(in, data + 64, sizeof data - 64);
  read(in, data, 64); /* end of file */
  close(in);
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  static unsigned char header[128];
  struct iovec parts[2] = {{header, 128}, {data + 18, (size_t)(got + more - 18)}};
  writev(out, parts, 2);
  close(out);
  static const char lines[] = "ATTR:01h DTADR:0000h EXADR:0000h SIZE:FFEEh\nin.obj -> in.mzt\n";
  write(1, lines, sizeof lines - 1);
  return 0;
}
