#!/usr/bin/env node
// Runs the Khronos glTF validator on each .glb file named on the command
// line. For every file it prints one line
//   FILE: N errors, M warnings
// then one line per message, "  error|warning|info|hint CODE POINTER: TEXT".
// Exit status 1 when any file has an error or cannot be read, 2 on bad use.
'use strict';

const fs = require('fs');
const validator = require('gltf-validator');

const severities = ['error', 'warning', 'info', 'hint'];

async function validateFile(file) {
    let bytes;
    try {
        bytes = fs.readFileSync(file);
    } catch (error) {
        console.log(`${file}: 1 errors, 0 warnings`);
        console.log(`  error READ_FAILED /: ${error.message}`);
        return false;
    }
    let report;
    try {
        report = await validator.validateBytes(new Uint8Array(bytes), {
            uri: file,
            format: 'glb',
            maxIssues: 100,
            writeTimestamp: false,
        });
    } catch (error) {
        console.log(`${file}: 1 errors, 0 warnings`);
        console.log(`  error NOT_GLB /: ${String(error)}`);
        return false;
    }
    const issues = report.issues;
    console.log(`${file}: ${issues.numErrors} errors, ${issues.numWarnings} warnings`);
    for (const message of issues.messages) {
        const severity = severities[message.severity] || 'error';
        console.log(`  ${severity} ${message.code} ${message.pointer || '/'}: ${message.message}`);
    }
    return issues.numErrors === 0;
}

async function main(files) {
    if (files.length === 0) {
        console.error('usage: validate.js FILE.glb...');
        return 2;
    }
    let allValid = true;
    for (const file of files) {
        if (!(await validateFile(file))) {
            allValid = false;
        }
    }
    return allValid ? 0 : 1;
}

main(process.argv.slice(2)).then((status) => {
    process.exitCode = status;
});
