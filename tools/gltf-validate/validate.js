#!/usr/bin/env node
// Runs the Khronos glTF validator on every .glb and .gltf under the folders (or the files) given.
// Fails on any error, on a file it cannot read and on finding no model at all; prints each
// error and warning with its file. Usage: node tools/gltf-validate/validate.js PATH...
'use strict';
const fs = require('fs');
const path = require('path');

let validator;
try {
  validator = require('gltf-validator');
} catch (e) {
  console.error('gltf-validate: the gltf-validator package is not installed in ' + __dirname +
                ' (scripts/install-deps installs it with npm ci): ' + e.message);
  process.exit(1);
}

const severities = ['error', 'warning', 'info', 'hint'];

function collect(target, out) {
  const stat = fs.statSync(target);
  if (stat.isDirectory()) {
    for (const name of fs.readdirSync(target).sort()) {
      collect(path.join(target, name), out);
    }
  } else if (/\.(glb|gltf)$/i.test(target)) {
    out.push(target);
  }
}

async function validateFile(file) {
  const bytes = new Uint8Array(fs.readFileSync(file));
  const dir = path.dirname(file);
  const report = await validator.validateBytes(bytes, {
    uri: path.basename(file),
    maxIssues: 0,
    // Files beside the model (a .gltf's buffers and images); shipped .glb files embed theirs.
    externalResourceFunction: (uri) => new Promise((resolve, reject) => {
      fs.readFile(path.join(dir, decodeURIComponent(uri)), (err, data) => {
        if (err) {
          reject(err.toString());
        } else {
          resolve(new Uint8Array(data));
        }
      });
    }),
  });
  for (const m of report.issues.messages) {
    const where = m.pointer ? ' at ' + m.pointer : (m.offset !== undefined ? ' at byte ' + m.offset : '');
    console.log(file + ': ' + severities[m.severity] + ' ' + m.code + where + ': ' + m.message);
  }
  return report.issues;
}

async function main() {
  const targets = process.argv.slice(2);
  if (targets.length === 0) {
    console.error('usage: validate.js PATH...');
    return 1;
  }
  const files = [];
  for (const t of targets) {
    try {
      collect(t, files);
    } catch (e) {
      console.error('gltf-validate: ' + t + ': ' + e.message);
      return 1;
    }
  }
  if (files.length === 0) {
    console.error('gltf-validate: no .glb or .gltf file under ' + targets.join(', '));
    return 1;
  }
  let errors = 0;
  let warnings = 0;
  let failedFiles = 0;
  for (const file of files) {
    let issues;
    try {
      issues = await validateFile(file);
    } catch (e) {
      console.log(file + ': error: the validator could not read it: ' + e);
      errors += 1;
      failedFiles += 1;
      continue;
    }
    errors += issues.numErrors;
    warnings += issues.numWarnings;
    if (issues.numErrors > 0) {
      failedFiles += 1;
    }
  }
  console.log('gltf-validate (gltf-validator ' + validator.version() + '): ' + files.length +
              ' files, ' + failedFiles + ' with errors, ' + errors + ' errors, ' + warnings +
              ' warnings');
  return errors > 0 ? 1 : 0;
}

main().then((code) => process.exit(code), (e) => {
  console.error('gltf-validate: ' + (e && e.stack ? e.stack : e));
  process.exit(1);
});
