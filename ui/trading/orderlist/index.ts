export { default as OrderList } from './OrderList.svelte';
export { default as OrderRow } from './OrderRow.svelte';
export { cancelOrders, withdrawOrders, sendWithdrawal, type CancelService, type WithdrawRequest } from './withdraw';
export * from './orderList';
