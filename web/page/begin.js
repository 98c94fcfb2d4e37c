// The page's script, in files by what they do (this one first, end.js
// last): they share one scope, inside the converter's program, so that they
// call the converter's functions and each other's directly. (Emscripten's
// minifier loses names declared by destructuring: none is declared so.)
(function () {
  'use strict';
