import DOMPurify from 'dompurify';
import { classifyLink, openExternal } from '../../shell/host/openExternal';

const ALLOWED_TAGS = ['b', 'strong', 'i', 'em', 'u', 'br', 'p', 'span', 'ul', 'ol', 'li', 'a'];

/** A deposit step from the server as safe markup: formatting only, links only to http(s) addresses. */
export function cleanStep(html: string): string {
  const purify = DOMPurify();
  purify.addHook('afterSanitizeAttributes', (node) => {
    if (node.tagName !== 'A') return;
    const href = node.getAttribute('href') ?? '';
    if (!/^https?:/i.test(href.trim()) || classifyLink(href) !== 'external') node.removeAttribute('href');
  });
  return purify.sanitize(html, { ALLOWED_TAGS, ALLOWED_ATTR: ['href'] });
}

/** Links inside the steps open outside the window, never in it. */
export function openStepLink(event: MouseEvent): void {
  const link = (event.target as Element | null)?.closest?.('a');
  if (!link) return;
  event.preventDefault();
  const href = link.getAttribute('href');
  if (href) openExternal(href);
}
