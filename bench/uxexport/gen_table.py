"""Writes the uxexport benchmark's table: a header and N records of 8 columns
(a variety name, some with a comma or quotes; a site; an integer; a number
with 3 decimals; an amount with 2; a yyyy-mm-dd date; 0 or 1; a note).
    python3 gen_table.py N table.csv"""
import random
import sys

n = int(sys.argv[1])
random.seed(7)
names = ['Keller', '"Rio, N"', '"He said ""hi"""', 'Wray', 'Theis 2']
with open(sys.argv[2], 'w', newline='') as out:
    out.write('Variety,Site,Plots,Yield,Cost,Sown,Irrigated,Note\r\n')
    for i in range(n):
        out.write('%s,Site %d,%d,%.3f,%.2f,%04d-%02d-%02d,%d,plot %d\r\n' % (
            names[i % 5], i % 97, random.randint(-5000, 200000), random.uniform(-10, 99999),
            random.uniform(0, 1e6), 1990 + i % 30, 1 + i % 12, 1 + i % 28, i % 2, i))
