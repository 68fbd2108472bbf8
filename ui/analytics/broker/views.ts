import { lazyView } from '../../shell/lazy/lazyView';

export { brokerActivityView, openBrokerActivity } from './openActivity';
export const topBrokersView = lazyView(() => import('./TopBrokersDialog.svelte'));
