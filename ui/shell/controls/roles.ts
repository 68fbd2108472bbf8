/** "user" admits everyone; otherwise any role found among the signed-in user's privileges. No roles: nothing. */
export function rolesAllow(roles: string | string[] | null | undefined, privileges: readonly string[] | null | undefined): boolean {
  const wanted = roles === null || roles === undefined ? [] : Array.isArray(roles) ? roles : [roles];
  if (wanted.length === 0) return false;
  if (wanted.includes('user')) return true;
  const held = privileges ?? [];
  return wanted.some((r) => held.includes(r));
}
