// Renders a report page to a PNG: node screenshot.mjs REPORT.html OUT.png [FILTER]
// (scripts/report-png.sh makes docs/report.png with it from the example model's report).
import { pathToFileURL } from "node:url";
import { launch } from "./browser.mjs";

const [page_, out, filter] = process.argv.slice(2);
if (!page_ || !out) {
  console.error("usage: node screenshot.mjs REPORT.html OUT.png [FILTER]");
  process.exit(2);
}
const browser = await launch();
try {
  const page = await browser.newPage({ viewport: { width: 1200, height: 900 }, deviceScaleFactor: 1 });
  await page.goto(pathToFileURL(page_).href);
  if (filter) await page.fill("#filter", filter);
  // The first block's details open, so the picture shows what a block holds.
  await page.evaluate(() => {
    const first = document.querySelector("section.block:not([hidden])");
    if (first) first.querySelectorAll("details.simulation").forEach((d) => (d.open = true));
  });
  await page.screenshot({ path: out, fullPage: false });
} finally {
  await browser.close();
}
