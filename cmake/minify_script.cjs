// Shrinks a script of the page in place with Debian's terser: names inside functions made
// short, dead code dropped; the page's globals keep their names.
//
//   node cmake/minify_script.cjs FILE   (with NODE_PATH=/usr/share/nodejs)

const fs = require('node:fs');
const { minify } = require('terser');

const file = process.argv[2];
minify(fs.readFileSync(file, 'utf8'), { compress: { passes: 2 }, mangle: true, ecma: 2020 })
  .then((out) => fs.writeFileSync(file, out.code))
  .catch((error) => {
    console.error(`${file}: ${error.message || error}`);
    process.exit(1);
  });
