/* A small shared library for the library-import tests: each function shows one way values cross. */
#include <errno.h>
#include <stdint.h>
#include <string.h>

int32_t tdAdd(int32_t a, int32_t b) { return a + b; }

int32_t tdLength(const char* s) { return s == NULL ? -1 : (int32_t)strlen(s); }

int32_t tdUtf16Length(const uint16_t* s) {
  int32_t n = 0;
  if (s == NULL) return -1;
  while (s[n] != 0) ++n;
  return n;
}

void tdTwice(int32_t* v) { *v *= 2; }

double tdScale(double x, float f) { return x * f; }

uint8_t tdIsPositive(int64_t v) { return v > 0; }

const char* tdGreeting(void) { return "hello from C"; }

/* C layout with padding: x at 0, y at 8, flag at 16, size 24 (the script's record is packed). */
struct TdPoint {
  int32_t x;
  double y;
  uint8_t flag;
};

double tdPointSum(struct TdPoint p) { return p.x + p.y + p.flag; }

void tdPointMove(struct TdPoint* p, int32_t dx) {
  p->x += dx;
  p->y *= 2;
  p->flag = !p->flag;
}

struct TdPoint tdPointMake(int32_t x, double y) {
  struct TdPoint p = {x, y, 1};
  return p;
}

/* An open array: the elements and the highest index. */
int64_t tdSum(int32_t* a, int64_t high) {
  int64_t s = 0;
  for (int64_t i = 0; i <= high; ++i) {
    s += a[i];
    a[i] = (int32_t)i;
  }
  return s;
}

int32_t tdFail(void) {
  errno = 42;
  return -1;
}

/* State that starts again when the library is loaded again. */
static int32_t counter;
int32_t tdNext(void) { return ++counter; }
