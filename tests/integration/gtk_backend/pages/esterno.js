// A same-origin script: the page policy admits it.
window.__externalRan = true;
