// First init script: notes when it ran and starts listening for policy refusals, which
// the page's own scripts would be too late to see.
window.__initAt = document.readyState;
window.__order = 'a';
window.__violations = [];
document.addEventListener('securitypolicyviolation', (event) => {
  window.__violations.push(event.effectiveDirective);
});
