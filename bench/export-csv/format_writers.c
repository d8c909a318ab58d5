/* format_writers - the minimal C writers the export benchmark compares
 * fmtinterchange, fmtcolumns and fmtplain with: the same values of the
 * benchmark's one report line, the same bytes, nothing else.
 *
 *   format_writers dif|columns|text|tsv values.txt out [repeats]
 *
 * values.txt holds 8 values per record, one a line: a kind letter ("T" text,
 * "N" integer, number or currency, "D" date, "B" boolean), then the value as
 * the report shows it. The report line holds its 8 fields at positions
 * 0, 1300, 2600, ... layout units, 1200 units wide, in a font 100 units a
 * character:
 *
 *   dif      DIF: the header with its two counts, a tuple per record with each
 *            value in the column its position gives (900 units a column,
 *            skipped columns as empty cells): texts and dates as string
 *            cells, booleans as TRUE/FALSE, other values as number cells when
 *            they are plain decimal numbers, else as string cells;
 *   columns  record style: each value in 12 characters, numbers right-aligned
 *            (all '#' when wider), others left-aligned and cut;
 *   text     text: each value at character column 13 * field, in 12
 *            characters, numbers right-aligned, others left-aligned, cut;
 *   tsv      tab-separated text: texts between double quotes (doubled
 *            inside), other values as they are.
 *
 * Records end with CR LF. The output goes into one memory buffer; the best of
 * `repeats` runs (default 3) is reported as records per second and
 * nanoseconds per value, by wall time and by CPU time. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define FIELDS 8
#define WIDTH 12     /* characters of a field: 1200 units / 100 a character */
#define COLUMN_AT 13 /* character column of field c: 1300 units * c / 100 */

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

struct value {
    char kind;
    const char *text;
    size_t length;
};

static char *put(char *o, const char *s, size_t n) {
    memcpy(o, s, n);
    return o + n;
}

#define PUT(o, literal) put((o), (literal), sizeof(literal) - 1)

static char *spaces(char *o, size_t n) {
    memset(o, ' ', n);
    return o + n;
}

/* DIF */

static char *dif_string(char *o, const char *s, size_t n) {
    o = PUT(o, "1,0\r\n\"");
    for (size_t i = 0; i < n; ++i)
        *o++ = (s[i] == '\r' || s[i] == '\n') ? ' ' : s[i];
    return PUT(o, "\"\r\n");
}

/* A plain decimal number: blanks dropped, "(x)" and "x-" made "-x", digits
 * with at most one point. Writes the number cell and returns its end, or
 * null when the value is no plain number. */
static char *dif_number(char *o, const char *s, size_t n) {
    char plain[512];
    size_t k = 0;
    if (n >= sizeof plain)
        return NULL;
    for (size_t i = 0; i < n; ++i)
        if (s[i] != ' ')
            plain[k++] = s[i];
    const char *p = plain;
    int negative = 0;
    if (k >= 2 && p[0] == '(' && p[k - 1] == ')') {
        negative = 1;
        ++p;
        k -= 2;
    } else if (k >= 2 && p[k - 1] == '-') {
        negative = 1;
        --k;
    } else if (k >= 1 && p[0] == '-') {
        negative = 1;
        ++p;
        --k;
    }
    size_t digits = 0, points = 0;
    for (size_t i = 0; i < k; ++i) {
        if (p[i] >= '0' && p[i] <= '9')
            ++digits;
        else if (p[i] == '.')
            ++points;
        else
            return NULL;
    }
    if (digits == 0 || points > 1)
        return NULL;
    o = PUT(o, "0,");
    if (negative)
        *o++ = '-';
    o = put(o, p, k);
    return PUT(o, "\r\nV\r\n");
}

static const char kBot[] = "-1,0\r\nBOT\r\n";
static const char kVectors[] = "TABLE\r\n0,1\r\n\"REPORT\"\r\nVECTORS\r\n0,";
static const char kTuples[] = "\r\n\"\"\r\nTUPLES\r\n0,";
/* Where the two counts stand. */
#define VECTORS_AT (sizeof kVectors - 1)
#define TUPLES_AT (VECTORS_AT + 10 + sizeof kTuples - 1)

static char *dif_header(char *o) {
    o = PUT(o, kVectors);
    o = spaces(o, 10); /* the count, filled in at the end */
    o = PUT(o, kTuples);
    o = spaces(o, 10);
    o = PUT(o, "\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n");
    /* The tuple the data starts with, and the one after the opening area. */
    o = PUT(o, kBot);
    return PUT(o, kBot);
}

static char *dif_record(char *o, const struct value *v) {
    int column = 0;
    for (int c = 0; c < FIELDS; ++c) {
        for (const int target = c * 1300 / 900; column < target; ++column)
            o = PUT(o, "1,0\r\n\"\"\r\n");
        if (v[c].kind == 'B') {
            o = v[c].text[0] == 'T' ? PUT(o, "0,1\r\nTRUE\r\n") : PUT(o, "0,0\r\nFALSE\r\n");
        } else if (v[c].kind == 'N') {
            char *cell = dif_number(o, v[c].text, v[c].length);
            o = cell ? cell : dif_string(o, v[c].text, v[c].length);
        } else {
            o = dif_string(o, v[c].text, v[c].length);
        }
        ++column;
    }
    return PUT(o, kBot);
}

static void fill_count(char *at, unsigned long count) {
    char text[32];
    snprintf(text, sizeof text, "%-10lu", count);
    memcpy(at, text, 10);
}

/* Record style and text */

static char *aligned(char *o, const struct value *v, int numbersAsHashes) {
    const int number = v->kind == 'N';
    size_t n = v->length;
    if (n > WIDTH) {
        if (number && numbersAsHashes) {
            memset(o, '#', WIDTH);
            return o + WIDTH;
        }
        n = WIDTH;
    }
    if (number)
        o = spaces(o, WIDTH - n);
    for (size_t i = 0; i < n; ++i)
        *o++ = (numbersAsHashes && (v->text[i] == '\r' || v->text[i] == '\n')) ? ' ' : v->text[i];
    if (!number && numbersAsHashes)
        o = spaces(o, WIDTH - n);
    return o;
}

static char *columns_record(char *o, const struct value *v) {
    for (int c = 0; c < FIELDS; ++c)
        o = aligned(o, &v[c], 1);
    return PUT(o, "\r\n");
}

static char *text_record(char *o, const struct value *v) {
    char *line = o;
    for (int c = 0; c < FIELDS; ++c) {
        const size_t column = (size_t)(o - line), target = (size_t)c * COLUMN_AT;
        if (target > column)
            o = spaces(o, target - column);
        o = aligned(o, &v[c], 0);
    }
    return PUT(o, "\r\n");
}

static char *tsv_record(char *o, const struct value *v) {
    for (int c = 0; c < FIELDS; ++c) {
        if (c != 0)
            *o++ = '\t';
        if (v[c].kind != 'T') {
            o = put(o, v[c].text, v[c].length);
            continue;
        }
        *o++ = '"';
        for (size_t i = 0; i < v[c].length; ++i) {
            if (v[c].text[i] == '"')
                *o++ = '"';
            *o++ = v[c].text[i];
        }
        *o++ = '"';
    }
    return PUT(o, "\r\n");
}

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: format_writers dif|columns|text|tsv values.txt out [repeats]\n");
        return 2;
    }
    const char *format = argv[1];
    char *(*record)(char *, const struct value *) = NULL;
    if (strcmp(format, "dif") == 0)
        record = dif_record;
    else if (strcmp(format, "columns") == 0)
        record = columns_record;
    else if (strcmp(format, "text") == 0)
        record = text_record;
    else if (strcmp(format, "tsv") == 0)
        record = tsv_record;
    else {
        fprintf(stderr, "format_writers: unknown format %s\n", format);
        return 2;
    }
    int repeats = argc > 4 ? atoi(argv[4]) : 3;
    if (repeats < 1)
        repeats = 1;
    FILE *in = fopen(argv[2], "rb");
    if (!in) {
        fprintf(stderr, "format_writers: cannot read %s\n", argv[2]);
        return 1;
    }
    fseek(in, 0, SEEK_END);
    long size = ftell(in);
    fseek(in, 0, SEEK_SET);
    char *data = malloc((size_t)size + 1);
    if (!data || fread(data, 1, (size_t)size, in) != (size_t)size) {
        fprintf(stderr, "format_writers: cannot read %s\n", argv[2]);
        return 1;
    }
    fclose(in);
    size_t count = 0;
    for (long i = 0; i < size; ++i)
        count += data[i] == '\n';
    struct value *values = malloc((count + 1) * sizeof *values);
    size_t k = 0;
    for (char *p = data; p < data + size && k < count; ++k) {
        char *end = memchr(p, '\n', (size_t)(data + size - p));
        values[k].kind = p[0];
        values[k].text = p + 1;
        values[k].length = (size_t)(end - p - 1);
        p = end + 1;
    }
    const size_t records = count / FIELDS;
    /* DIF cells take at most twice a value and 12 bytes more, and 3 empty
     * cells a record; the header and the end 200 bytes. */
    char *out = malloc((size_t)size * 2 + records * (FIELDS * 16 + 64) + 256);
    size_t written = 0;
    double best = 1e300, bestCpu = 1e300;
    for (int run = 0; run < repeats; ++run) {
        const double start = now();
        const clock_t cpuStart = clock();
        char *o = out;
        if (record == dif_record)
            o = dif_header(o);
        for (size_t r = 0; r < records; ++r)
            o = record(o, values + r * FIELDS);
        if (record == dif_record) {
            o = PUT(o, kBot); /* after the closing area */
            o = PUT(o, "-1,0\r\nEOD\r\n");
            fill_count(out + VECTORS_AT, FIELDS);
            /* A tuple starts the data, and one follows the opening area,
             * each record and the closing area. */
            fill_count(out + TUPLES_AT, records + 3);
        }
        const double cpu = (double)(clock() - cpuStart) / CLOCKS_PER_SEC;
        const double wall = now() - start;
        written = (size_t)(o - out);
        if (wall < best)
            best = wall;
        if (cpu < bestCpu)
            bestCpu = cpu;
    }
    FILE *f = fopen(argv[3], "wb");
    if (!f || fwrite(out, 1, written, f) != written || fclose(f) != 0) {
        fprintf(stderr, "format_writers: cannot write %s\n", argv[3]);
        return 1;
    }
    const double n = (double)records * FIELDS;
    char name[64];
    snprintf(name, sizeof name, "C writer (%s)", format);
    printf("%-26s wall %7.3f s %9.0f records/s %7.1f ns/value | cpu %7.3f s %9.0f records/s "
           "%7.1f ns/value | %zu bytes\n",
           name, best, records / best, best / n * 1e9, bestCpu, records / bestCpu,
           bestCpu / n * 1e9, written);
    free(out);
    free(values);
    free(data);
    return 0;
}
