// What the built-in page saw of its scripts and of the page policy, as one JSON value.
({
  initAt: window.__initAt,
  order: window.__order,
  inline: window.__inlineRan === true,
  external: window.__externalRan === true,
  violations: window.__violations,
  secure: window.isSecureContext,
  protocol: location.protocol,
  host: location.host,
  width: window.innerWidth,
  height: window.innerHeight,
})
