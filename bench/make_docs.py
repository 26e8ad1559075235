#!/usr/bin/env python3
"""Writes the benchmark documents into a folder: a one-page invoice with a table, a 20-page
article and a 500-line text file. The same bytes every time."""
import os
import sys

LOREM = ("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt "
         "ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation "
         "ullamco laboris nisi ut aliquip ex ea commodo consequat. Duis aute irure dolor in "
         "reprehenderit in voluptate velit esse cillum dolore eu fugiat nulla pariatur.")


def invoice():
    rows = "\n".join(
        f"<tr><td>{i}</td><td>Item number {i}, standard service</td><td>{i % 4 + 1}</td>"
        f"<td>{10 + i * 3}.50</td><td>{(i % 4 + 1) * (10 + i * 3)}.00</td></tr>" for i in range(1, 16))
    return f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Invoice 2026-0042</title>
<style>
body {{ font-family: sans-serif; font-size: 11pt; }}
table {{ border-collapse: collapse; width: 100%; }}
th, td {{ border: 1px solid #444; padding: 4px 6px; text-align: left; }}
th {{ background: #ddd; }}
.total {{ font-weight: bold; text-align: right; }}
</style></head><body>
<h1>Invoice 2026-0042</h1>
<p>Billed to: Example Customer, 1 Main Street, Springfield</p>
<p>Date: 31 December 2026 &mdash; Due: 30 January 2027</p>
<table><thead><tr><th>#</th><th>Description</th><th>Qty</th><th>Unit</th><th>Amount</th></tr></thead>
<tbody>
{rows}
</tbody></table>
<p class="total">Total due: 4,321.00</p>
<p>Thank you for your business.</p>
</body></html>
"""


def article():
    sections = []
    for s in range(1, 41):
        paras = "\n".join(f"<p>{LOREM} {LOREM}</p>" for _ in range(4))
        sections.append(f"<h2>Section {s}</h2>\n{paras}")
    body = "\n".join(sections)
    return f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>A long article</title>
<style>body {{ font-family: serif; font-size: 12pt; line-height: 1.4; }}</style></head>
<body><h1>A long article</h1>
{body}
</body></html>
"""


def text():
    return "".join(f"{i:4d}  {LOREM[:90]}\n" for i in range(1, 501))


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for name, content in (("invoice.html", invoice()), ("article.html", article()), ("text500.txt", text())):
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(content)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "docs"))
