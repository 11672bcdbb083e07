#!/usr/bin/env node
// Builds the two embedded icon tables from the pinned npm packages:
//   fontawesome.json: {"brands":{name:svg,...},"solid":{...},"regular":{...}}
//   materialicons.json: {category:{icon:{styleKey:{"24px":svg,...}}}}
// Both are written on one line, ASCII only, with no white space between tokens; each SVG
// text is the package's file, unchanged.
//
// usage: node make-icon-tables.mjs <node_modules folder> <output folder>

import fs from 'node:fs';
import path from 'node:path';

const FA_PACKAGE = '@fortawesome/fontawesome-free';
const FA_VERSION = '6.5.2';
const FA_STYLES = ['brands', 'solid', 'regular'];

const MI_PACKAGE = 'material-design-icons-updated';
const MI_VERSION = '7.0.0';
// Style folder of the package -> style key of the table, in the order of the style enumeration.
const MI_STYLES = [
  ['filled', 'materialicons'],
  ['outline', 'materialiconsoutlined'],
  ['round', 'materialiconsround'],
  ['sharp', 'materialiconssharp'],
  ['twotone', 'materialiconstwotone'],
];
// The categories the program knows; the package's others are left out.
const MI_CATEGORIES = new Set([
  'action', 'alert', 'av', 'communication', 'content', 'device', 'editor', 'file', 'hardware',
  'home', 'image', 'maps', 'navigation', 'notification', 'places', 'social', 'toggle',
]);

function fail(message) {
  process.stderr.write(`make-icon-tables: error: ${message}\n`);
  process.exit(1);
}

function packageFolder(nodeModules, name, version) {
  const folder = path.join(nodeModules, name);
  const manifest = path.join(folder, 'package.json');
  if (!fs.existsSync(manifest)) {
    fail(`${name} is not installed in ${nodeModules}. Run tools/install-deps.sh ` +
         `(it runs "npm ci" in the project folder) and build again.`);
  }
  const found = JSON.parse(fs.readFileSync(manifest, 'utf8')).version;
  if (found !== version) {
    fail(`${name} ${found} is installed, but ${version} is pinned. Run tools/install-deps.sh.`);
  }
  return folder;
}

function svgFiles(folder) {
  if (!fs.existsSync(folder)) fail(`missing folder ${folder}`);
  return fs.readdirSync(folder).filter((f) => f.endsWith('.svg')).sort();
}

// JSON.stringify leaves non-ASCII characters as they are; the tables are pure ASCII.
function compactAscii(value) {
  return JSON.stringify(value).replace(/[\u007f-\uffff]/g,
    (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'));
}

function writeIfChanged(file, text) {
  if (fs.existsSync(file) && fs.readFileSync(file, 'utf8') === text) return;
  const temp = `${file}.tmp`;
  fs.writeFileSync(temp, text);
  fs.renameSync(temp, file);
}

function fontAwesome(nodeModules) {
  const root = path.join(packageFolder(nodeModules, FA_PACKAGE, FA_VERSION), 'svgs');
  const table = {};
  for (const style of FA_STYLES) {
    const icons = {};
    for (const file of svgFiles(path.join(root, style))) {
      icons[file.slice(0, -'.svg'.length)] = fs.readFileSync(path.join(root, style, file), 'utf8');
    }
    table[style] = icons;
  }
  return table;
}

function materialIcons(nodeModules) {
  const root = path.join(packageFolder(nodeModules, MI_PACKAGE, MI_VERSION), 'icons');
  const pattern = /^ic_(.+)_(\d+px)\.svg$/;
  const table = {};
  for (const [folder, styleKey] of MI_STYLES) {
    const styleRoot = path.join(root, folder);
    if (!fs.existsSync(styleRoot)) fail(`missing folder ${styleRoot}`);
    for (const category of fs.readdirSync(styleRoot).sort()) {
      if (!MI_CATEGORIES.has(category)) continue;
      for (const file of svgFiles(path.join(styleRoot, category))) {
        const match = pattern.exec(file);
        if (!match) fail(`unexpected file name ${path.join(styleRoot, category, file)}`);
        const [, name, size] = match;
        const icons = (table[category] ??= {});
        const styles = (icons[name] ??= {});
        const sizes = (styles[styleKey] ??= {});
        sizes[size] = fs.readFileSync(path.join(styleRoot, category, file), 'utf8');
      }
    }
  }
  for (const category of MI_CATEGORIES) {
    if (!table[category]) fail(`the package has no icons of category ${category}`);
  }
  return table;
}

const [nodeModules, outDir] = process.argv.slice(2);
if (!nodeModules || !outDir) fail('usage: make-icon-tables.mjs <node_modules folder> <output folder>');
if (!fs.existsSync(nodeModules)) {
  fail(`${nodeModules} does not exist. Run tools/install-deps.sh (it runs "npm ci" in the ` +
       `project folder) and build again.`);
}
fs.mkdirSync(outDir, { recursive: true });
writeIfChanged(path.join(outDir, 'fontawesome.json'), compactAscii(fontAwesome(nodeModules)));
writeIfChanged(path.join(outDir, 'materialicons.json'), compactAscii(materialIcons(nodeModules)));
