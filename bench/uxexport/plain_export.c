/* plain_export - the job of `uxexport --format fmtdelimited --same-numbers
 * --same-dates` done by a plain C program, for the uxexport benchmark: the
 * whole CSV table read into memory, a first pass that decides each column's
 * kind (integers, numbers, yyyy-mm-dd dates, else texts), then every record
 * written as CSV: texts quoted with doubled quotes, integers as their
 * digits, numbers with two decimals (rounded half away from zero), dates as
 * they are.
 *   plain_export table.csv out.csv
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { INTEGER, NUMBER, DATE, TEXT };
#define MAXCOLS 64

static char *data;
static size_t size, pos;

/* The next field: its characters (quotes removed) in buf; returns 0 at the
 * end of the record, 1 when a field follows, -1 at the end of the data. */
static int field(char *buf, size_t *n) {
    *n = 0;
    if (pos >= size)
        return -1;
    if (data[pos] == '"') {
        ++pos;
        while (pos < size) {
            if (data[pos] == '"') {
                if (pos + 1 < size && data[pos + 1] == '"') {
                    buf[(*n)++] = '"';
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            buf[(*n)++] = data[pos++];
        }
    } else {
        while (pos < size && data[pos] != ',' && data[pos] != '\n' && data[pos] != '\r')
            buf[(*n)++] = data[pos++];
    }
    buf[*n] = 0;
    if (pos < size && data[pos] == ',') {
        ++pos;
        return 1;
    }
    if (pos < size && data[pos] == '\r')
        ++pos;
    if (pos < size && data[pos] == '\n')
        ++pos;
    return 0;
}

static char outbuf[1 << 16];
static size_t outn;
static FILE *out;

static void flush(void) {
    fwrite(outbuf, 1, outn, out);
    outn = 0;
}
static void put(char c) {
    if (outn == sizeof outbuf)
        flush();
    outbuf[outn++] = c;
}
static void puts_n(const char *s, size_t n) {
    for (size_t i = 0; i < n; ++i)
        put(s[i]);
}
static void putDigits(unsigned long long v) {
    char d[24];
    int k = 0;
    if (v <= 0xFFFFFFFFu) { /* 32-bit division where it fits */
        unsigned w = (unsigned)v;
        do {
            d[k++] = (char)('0' + w % 10);
            w /= 10;
        } while (w);
        while (k)
            put(d[--k]);
        return;
    }
    do {
        d[k++] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    while (k)
        put(d[--k]);
}

/* Whether strtol reads all of s (plain digits without calling it). */
static int isInteger(const char *s, size_t n) {
    size_t i = s[0] == '-';
    if (i < n) {
        size_t j = i;
        while (j < n && s[j] >= '0' && s[j] <= '9')
            ++j;
        if (j == n)
            return 1;
    }
    char *end;
    strtol(s, &end, 10);
    return !*end;
}
static int isNumber(const char *s) {
    char *end;
    strtod(s, &end);
    return !*end;
}

static int isDate(const char *s, size_t n) {
    static const int digits[] = {0, 1, 2, 3, 5, 6, 8, 9};
    if (n != 10 || s[4] != '-' || s[7] != '-')
        return 0;
    for (int i = 0; i < 8; ++i)
        if (s[digits[i]] < '0' || s[digits[i]] > '9')
            return 0;
    return 1;
}

int main(int argc, char **argv) {
    if (argc != 3)
        return 2;
    FILE *in = fopen(argv[1], "rb");
    if (!in)
        return 1;
    fseek(in, 0, SEEK_END);
    size = (size_t)ftell(in);
    fseek(in, 0, SEEK_SET);
    data = malloc(size + 1);
    if (fread(data, 1, size, in) != size)
        return 1;
    fclose(in);
    char *buf = malloc(size + 1);
    size_t n;
    int columns = 0, r;
    /* The column names. */
    do {
        r = field(buf, &n);
        ++columns;
    } while (r == 1 && columns < MAXCOLS);
    const size_t first = pos;
    int kind[MAXCOLS], any[MAXCOLS] = {0};
    for (int c = 0; c < columns; ++c)
        kind[c] = INTEGER;
    /* Kinds: a first pass over every value. */
    while (pos < size) {
        int c = 0;
        do {
            r = field(buf, &n);
            if (n && c < columns) {
                if (!any[c]) {
                    any[c] = 1;
                    kind[c] = isInteger(buf, n) ? INTEGER
                              : isNumber(buf)   ? NUMBER
                              : isDate(buf, n)  ? DATE
                                                : TEXT;
                } else if (kind[c] == INTEGER) {
                    if (!isInteger(buf, n))
                        kind[c] = isNumber(buf) ? NUMBER : TEXT;
                } else if (kind[c] == NUMBER) {
                    if (!isNumber(buf))
                        kind[c] = TEXT;
                } else if (kind[c] == DATE && !isDate(buf, n)) {
                    kind[c] = TEXT;
                }
            }
            ++c;
        } while (r == 1);
    }
    for (int c = 0; c < columns; ++c)
        if (!any[c])
            kind[c] = TEXT;
    out = fopen(argv[2], "wb");
    if (!out)
        return 1;
    pos = first;
    while (pos < size) {
        int c = 0;
        do {
            r = field(buf, &n);
            if (c)
                put(',');
            if (c < columns && (n || kind[c] == TEXT)) {
                switch (kind[c]) {
                case INTEGER: {
                    const long v = strtol(buf, NULL, 10);
                    if (v < 0)
                        put('-');
                    putDigits(v < 0 ? 0ull - (unsigned long long)v : (unsigned long long)v);
                    break;
                }
                case NUMBER: {
                    const double v = strtod(buf, NULL);
                    const unsigned long long units = (unsigned long long)round(fabs(v) * 100);
                    if (v < 0)
                        put('-');
                    const unsigned cents = (unsigned)(units % 100);
                    putDigits(units / 100);
                    put('.');
                    put((char)('0' + cents / 10));
                    put((char)('0' + cents % 10));
                    break;
                }
                case DATE:
                    puts_n(buf, n);
                    break;
                default:
                    put('"');
                    for (size_t i = 0; i < n; ++i) {
                        if (buf[i] == '"')
                            put('"');
                        put(buf[i]);
                    }
                    put('"');
                }
            }
            ++c;
        } while (r == 1);
        put('\r');
        put('\n');
    }
    flush();
    return fclose(out) == 0 ? 0 : 1;
}
