<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>MainWindow</name>
    <message>
        <source>CRITERIA</source>
        <translation>KRITERIEN</translation>
    </message>
</context>
<context>
    <name>ScanPane</name>
    <message>
        <source>crew scanned %1</source>
        <translation>Teams gelesen %1</translation>
    </message>
</context>
</TS>
