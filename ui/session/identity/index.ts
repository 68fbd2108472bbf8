export { identityService, IdentityService } from './identityService';
export * from './types';
