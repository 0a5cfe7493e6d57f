// Debian's chromium, headless, through playwright-core (which brings no browser of its own).
import { chromium } from "playwright-core";

export const chromiumPath = process.env.CHROMIUM || "/usr/bin/chromium";

// Playwright passes --no-sandbox itself when it runs as root, and its own defaults turn off
// background networking; the page loads nothing from the network either way.
export function launch() {
  return chromium.launch({ executablePath: chromiumPath, headless: true, args: ["--disable-gpu"] });
}
