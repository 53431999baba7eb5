#!/usr/bin/python3
"""Reads NeXML documents with Python's own XML parser (expat), which holds
every document to XML 1.0 and refuses one that breaks it.

    xml10_reader.py FILE...

Prints, for each file, fields separated by tabs (the test reads them):
    FILE  refused  REASON                 (the parser's reason)
or
    FILE  otu      LABEL                  (one line per otu, in order)
    FILE  seq      TEXT                   (one line per seq, blanks at its ends dropped)
    FILE  read
"""
import sys
import xml.etree.ElementTree as ElementTree

NEXML = "{http://www.nexml.org/2009}"

for path in sys.argv[1:]:
    try:
        root = ElementTree.parse(path).getroot()
    except ElementTree.ParseError as error:
        print(f"{path}\trefused\t{error}")
        continue
    for otu in root.iter(NEXML + "otu"):
        print(f"{path}\totu\t{otu.get('label')}")
    for seq in root.iter(NEXML + "seq"):
        print(f"{path}\tseq\t{(seq.text or '').strip()}")
    print(f"{path}\tread")
