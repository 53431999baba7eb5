#!/usr/bin/env python3
"""Evaluates calculator expressions with Python's own parser and arithmetic.

Reads one expression per line (file named on the command line), written in
the calculator's syntax, and prints one answer per line: the value as
Python's repr of a float, or "error" when Python refuses it (division by
zero, a square root of a negative number, an overflow).
"""
import math
import re
import sys

FUNCTIONS = {"sqrt": "math.sqrt", "sin": "math.sin", "cos": "math.cos", "atn": "math.atan"}


def to_python(expr):
    expr = re.sub(r"([a-z]+)\[", lambda m: FUNCTIONS[m.group(1)] + "(", expr)
    return expr.replace("]", ")").replace("^", "**").replace("<>", "!=")


def main():
    with open(sys.argv[1]) as source:
        for line in source:
            try:
                value = float(eval(to_python(line.strip()), {"math": math}))
                print("error" if math.isinf(value) or math.isnan(value) else repr(value))
            except (ZeroDivisionError, ValueError, OverflowError):
                print("error")


main()
